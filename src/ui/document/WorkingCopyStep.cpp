#include "WorkingCopyStep.h"

#include <utility>

namespace {

constexpr int MergingStep = 1;  // the one kind of step that merges; the key tells who may

} // namespace

WorkingCopyStep::WorkingCopyStep(const QString& name, Bytes before, Bytes after, const void* mergeKey)
    : before_(std::move(before)), after_(std::move(after)), mergeKey_(mergeKey) {
    setText(name);
}

int WorkingCopyStep::id() const { return mergeKey_ ? MergingStep : -1; }

bool WorkingCopyStep::mergeWith(const QUndoCommand* other) {
    const auto* next = static_cast<const WorkingCopyStep*>(other);
    // A change between the two that no step holds would be lost in the merge.
    if (next->mergeKey_ != mergeKey_ || next->before_ != after_) return false;
    after_ = next->after_;
    // Typed and typed away again: nothing is left to undo, and the stack drops the step.
    setObsolete(*after_ == *before_);
    return true;
}
