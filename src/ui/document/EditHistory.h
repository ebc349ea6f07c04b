#pragma once
// The document's edits, for Undo and Redo. Each edit is a step that keeps the working copy's bytes
// before and after it: undo writes the bytes back as they were, never a new rendering of the model.
// The stack's clean state is the content last opened or saved; reaching it again clears the
// document's modified mark, leaving it sets the mark.
#include <QObject>
#include <QString>
#include <QUndoStack>
#include <functional>

#include "WorkingCopyStep.h"

class QAction;

namespace vellicor {
class Document;
}

class EditHistory : public QObject {
    Q_OBJECT
public:
    // Restored runs after undo or redo wrote the working copy: the window reads it again.
    EditHistory(vellicor::Document& document, std::function<void()> restored, QObject* parent = nullptr);

    // Runs edit, which changes the working copy, and keeps what it did as one step named name. An
    // edit that leaves the bytes as they were makes no step and leaves the modified mark as it was;
    // one that throws makes none either (the error passes on). Steps of the same mergeKey that
    // follow each other become one; an edit recorded while another runs is part of that one.
    void Record(const QString& name, const std::function<void()>& edit, const void* mergeKey = nullptr);

    // Each writes the step's bytes back and moves one step; an Error from the write moves nothing.
    void Undo();
    void Redo();
    // Forgets every step: the document was opened, made anew or read again from disk.
    void Clear();
    // The working copy is what was saved: undo or redo back to here clears the modified mark.
    void MarkSaved();

    // Edit > Undo and Redo, named after the step they would take ("Undo Rename of [data]") and
    // enabled while there is one; the caller connects them to Undo and Redo.
    QAction* CreateUndoAction(QObject* parent) const;
    QAction* CreateRedoAction(QObject* parent) const;

private:
    // The working copy now, sharing last_'s buffer when it holds the same bytes.
    WorkingCopyStep::Bytes ReadWorkingCopy();
    void Move(const WorkingCopyStep::Bytes& bytes, bool undo);
    // After a change no step could hold: the steps before it would undo it unseen. The modified
    // mark stays.
    void ForgetSteps();
    void FollowCleanState(bool clean);

    vellicor::Document& document_;
    std::function<void()> restored_;
    QUndoStack stack_;
    WorkingCopyStep::Bytes last_;  // the bytes last read or written by the history
    int recording_ = 0;            // depth of Record calls running
};
