#pragma once
// One step of the edit history: the working copy's bytes before and after an edit, by which undo
// and redo put the file back exactly as it was. Steps that follow each other share the bytes
// between them (one step's after is the next one's before), so a step holds no copy of its own.
#include <QUndoCommand>
#include <memory>
#include <string>

class WorkingCopyStep : public QUndoCommand {
public:
    using Bytes = std::shared_ptr<const std::string>;

    // MergeKey: steps with the same key that follow each other become one (typing in one field);
    // none merges with nothing.
    WorkingCopyStep(const QString& name, Bytes before, Bytes after, const void* mergeKey);

    const Bytes& Before() const { return before_; }
    const Bytes& After() const { return after_; }

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    // The history writes the bytes itself before it moves the stack, so that a write that fails
    // moves nothing: the step has nothing left to do here.
    void undo() override {}
    void redo() override {}

private:
    Bytes before_;
    Bytes after_;
    const void* mergeKey_;
};
