// The main window's undo and redo: Edit > Undo and Redo over the document's edit history, and the
// pages read again after either.
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include "EditHistory.h"
#include "ErrorBox.h"
#include "Hints.h"
#include "RawEditor.h"
#include "MainWindow.h"
#include "DocumentEvents.h"
#include "ServicesPage.h"

using vellicor::RunCommand;

namespace {

bool IsUndoOrRedoKey(const QKeyEvent* key) {
    return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
           key->keyCombination() == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
}

// A field of the global page would take Ctrl+Z for its own undo of the typing, which the history
// already holds as a step: the keys go on to the window's Undo and Redo.
class UndoKeysToWindow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride && IsUndoOrRedoKey(static_cast<QKeyEvent*>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void MainWindow::BuildEditHistory() {
    undoAction = History->CreateUndoAction(this);
    undoAction->setObjectName("undoAction");
    vellicor::SetHint(undoAction, tr("Takes back the last change of the document"));
    redoAction = History->CreateRedoAction(this);
    redoAction->setObjectName("redoAction");
    vellicor::SetHint(redoAction, tr("Makes the change taken back again"));
    QAction* first = editMenu->actions().value(0);
    editMenu->insertAction(first, undoAction);
    editMenu->insertAction(first, redoAction);
    editMenu->insertSeparator(first);
    // The keys work on every page, also where the Edit menu is closed to the mouse.
    addAction(undoAction);
    addAction(redoAction);
    // Text typed in the raw view becomes its step first, as leaving the view would make it.
    connect(undoAction, &QAction::triggered, this, [this] { RunCommand([this] { CommitRawText(); History->Undo(); }); });
    connect(redoAction, &QAction::triggered, this, [this] { RunCommand([this] { CommitRawText(); History->Redo(); }); });
    auto* keys = new UndoKeysToWindow(this);
    for (QLineEdit* field : globalTab->findChildren<QLineEdit*>()) field->installEventFilter(keys);
}

void MainWindow::ShowRestoredWorkingCopy() {
    // As after the raw editor's commit: the model, the pages and the list read the working copy again.
    try {
        document_.ReloadWorkingCopy();
    } catch (...) {
        UpdateCaption();
        emit WorkingCopyRewritten();  // the bytes are back, even if the model cannot read them
        throw;
    }
    FillGlobalPage();
    documentEvents->Reset();
    if (rawView_) rawEditor->ShowBytes(document_.WorkingCopyBytes().value_or(std::string()));
    UpdateCaption();
    emit WorkingCopyRewritten();
}
