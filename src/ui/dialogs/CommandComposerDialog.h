#pragma once
// The command composer: a modal dialog that builds a command line from the server's
// %-substitution variables. One instance, a child of the main window, reused by every caller.
#include <QDialog>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class CommandComposerDialog : public QDialog {
    Q_OBJECT
public:
    explicit CommandComposerDialog(QWidget* parent = nullptr);
    ~CommandComposerDialog() override;

    // The protocol every caller uses: the field's text goes into the command line, the dialog runs
    // modally, and only on OK the command line comes back into the field (returns true). On Abort or
    // the close box the field is left as it was and the result is false.
    bool ComposeCommandInto(QLineEdit* field);

    // Handlers, public so the protocol can be driven without a pointer.
    void ShowChosenDescription();
    void AppendChosenVariable();
    void ChooseFileClick();

private:
    void ShowDescription(const QString& text);
    // Controls, found by tests through their objectName.
    QGroupBox* parametersBox = nullptr;  // "Parameters"
    QListWidget* variableList = nullptr;
    QGroupBox* descriptionBox = nullptr;  // "Description"
    QPlainTextEdit* descriptionText = nullptr;
    QGroupBox* commandLineBox = nullptr;  // "Command line"
    QLineEdit* commandLineEdit = nullptr;
    QToolButton* chooseFileButton = nullptr;
    QGroupBox* buttonBox = nullptr;
    QPushButton* okButton = nullptr;  // OK
    QPushButton* abortButton = nullptr;  // Abort
};

// The main window's composer, created with it and freed with it; null while there is none.
extern CommandComposerDialog* CommandComposer;
