#include "EditHistory.h"

#include <QAction>
#include <QKeySequence>
#include <QScopedValueRollback>
#include <utility>

#include "Document.h"
#include "Error.h"

namespace {

// The menu would read a "&" in a section's name as a mnemonic.
QString ActionText(const QString& verb, const QString& step) {
    if (step.isEmpty()) return verb;
    QString name = step;
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return verb + QLatin1Char(' ') + name;
}

QAction* StepAction(QObject* parent, const QString& verb, const QKeySequence& keys, bool enabled,
                    const QString& step) {
    auto* action = new QAction(parent);
    action->setShortcut(keys);
    action->setEnabled(enabled);
    action->setText(ActionText(verb, step));
    return action;
}

} // namespace

EditHistory::EditHistory(vellicor::Document& document, std::function<void()> restored, QObject* parent)
    : QObject(parent), document_(document), restored_(std::move(restored)) {
    connect(&stack_, &QUndoStack::cleanChanged, this, &EditHistory::FollowCleanState);
}

WorkingCopyStep::Bytes EditHistory::ReadWorkingCopy() {
    // A working copy not yet written holds no bytes; writing none back is writing an empty file.
    std::string bytes = document_.WorkingCopyBytes().value_or(std::string());
    if (last_ && *last_ == bytes) return last_;
    last_ = std::make_shared<const std::string>(std::move(bytes));
    return last_;
}

void EditHistory::Record(const QString& name, const std::function<void()>& edit, const void* mergeKey) {
    if (recording_ > 0) {
        edit();
        return;
    }
    const QScopedValueRollback running(recording_, recording_ + 1);
    // Changes made to the document outside any step cannot be undone to: the saved state is gone.
    if (stack_.isClean() && document_.Modified()) stack_.resetClean();
    const bool wasModified = document_.Modified();
    WorkingCopyStep::Bytes before;
    try {
        before = ReadWorkingCopy();
    } catch (const vellicor::Error&) {
        // The edit goes on, with its own error should it fail too, but no step can lead back from it.
        edit();
        ForgetSteps();
        return;
    }
    edit();
    WorkingCopyStep::Bytes after;
    try {
        after = ReadWorkingCopy();
    } catch (const vellicor::Error&) {
        ForgetSteps();
        throw;
    }
    if (after == before) {
        // An OK that changed no byte leaves nothing to save either.
        if (!wasModified) document_.SetUnmodified();
        return;
    }
    document_.SetModified();
    stack_.push(new WorkingCopyStep(name, std::move(before), std::move(after), mergeKey));
}

void EditHistory::Undo() {
    if (!stack_.canUndo()) return;
    const auto* step = static_cast<const WorkingCopyStep*>(stack_.command(stack_.index() - 1));
    Move(step->Before(), true);
}

void EditHistory::Redo() {
    if (!stack_.canRedo()) return;
    const auto* step = static_cast<const WorkingCopyStep*>(stack_.command(stack_.index()));
    Move(step->After(), false);
}

void EditHistory::Move(const WorkingCopyStep::Bytes& bytes, bool undo) {
    document_.ReplaceWorkingCopy(*bytes);  // sets the modified mark; the clean state may take it off
    last_ = bytes;
    if (undo) stack_.undo();
    else stack_.redo();
    restored_();
}

void EditHistory::Clear() {
    stack_.clear();
    last_.reset();
}

void EditHistory::ForgetSteps() {
    const bool modified = document_.Modified();
    Clear();  // marks the document as saved
    if (modified) stack_.resetClean();
}

void EditHistory::MarkSaved() { stack_.setClean(); }

void EditHistory::FollowCleanState(bool clean) {
    if (clean) document_.SetUnmodified();
    else document_.SetModified();
}

QAction* EditHistory::CreateUndoAction(QObject* parent) const {
    QAction* action = StepAction(parent, tr("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), stack_.canUndo(),
                                 stack_.undoText());
    connect(&stack_, &QUndoStack::canUndoChanged, action, &QAction::setEnabled);
    connect(&stack_, &QUndoStack::undoTextChanged, action,
            [action](const QString& step) { action->setText(ActionText(tr("&Undo"), step)); });
    return action;
}

QAction* EditHistory::CreateRedoAction(QObject* parent) const {
    QAction* action = StepAction(parent, tr("&Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                 stack_.canRedo(), stack_.redoText());
    connect(&stack_, &QUndoStack::canRedoChanged, action, &QAction::setEnabled);
    connect(&stack_, &QUndoStack::redoTextChanged, action,
            [action](const QString& step) { action->setText(ActionText(tr("&Redo"), step)); });
    return action;
}
