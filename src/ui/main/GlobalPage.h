#pragma once
// The "Global-Config" page: the fields of the whole server's settings, filled from the document's
// global settings and written back into it. A field's objectName is the key it edits.
#include <QHash>
#include <QList>
#include <QWidget>
#include <optional>
#include <string>

#include "Document.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class UpDownButtons;

class GlobalPage : public QWidget {
    Q_OBJECT
public:
    explicit GlobalPage(vellicor::Document& document, QWidget* parent = nullptr);

    // Shows the document's global settings.
    void Fill();
    // Writes what the fields show into the document; a field the user did not touch keeps its bytes.
    void Write();
    // F1: the help of the parameter behind the focused field.
    void Help();
    // The key a field of the page writes; none for another control.
    const char* KeyOf(const QWidget* control) const;
    // The file dialog's choice, as the server sees the path, into field.
    void ChooseFileFor(QLineEdit* field);
    // The command composer on field's command.
    void ComposeCommandFor(QLineEdit* field);

signals:
    // The user changed a field (the program's own filling is not an edit).
    void edited(QWidget* field);
    // "More to come": the advanced form of every global parameter.
    void advancedRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;  // a double click runs the field's button

private:
    using FieldCommand = void (GlobalPage::*)(QLineEdit*);
    void WatchEdits();
    void FieldEdited(QWidget* field);

    // What the page showed when it was filled, so an untouched field keeps its original bytes.
    struct FilledText {
        QString shown;
        std::optional<std::string> original;
    };
    void ShowText(QLineEdit* field, const std::optional<std::string>& value);
    std::optional<std::string> TakeText(QLineEdit* field) const;
    void RememberInterfaces(const std::optional<std::string>& value);
    // The debug level's field is read-only, with the file's value in its tool tip, while that value
    // names levels of debug classes (value; none: editable).
    void ShowDebugClasses(const std::optional<std::string>& value);

    vellicor::Document& document_;
    QGroupBox* serverBox = nullptr;  // "Server-Configuration"
    QLineEdit* interfacesAddressEdit = nullptr;  // IP-Address
    QLineEdit* interfacesMaskEdit = nullptr;  // Subnet-Mask
    QLineEdit* workgroupEdit = nullptr;  // Workgroup
    QLineEdit* guestAccountEdit = nullptr;  // Guest Account
    QLineEdit* logLevelEdit = nullptr;  // Debug-Level
    UpDownButtons* logLevelArrows = nullptr;
    QCheckBox* loadPrintersCheck = nullptr;  // Load Printers
    QPushButton* advancedGlobalsButton = nullptr;  // More to come
    QGroupBox* filesBox = nullptr;  // "Configuration Files"
    QLineEdit* configFileEdit = nullptr;  // Config-File
    QLineEdit* logFileEdit = nullptr;  // Log-File
    QLineEdit* usernameMapEdit = nullptr;  // Username Map
    QLineEdit* printcapNameEdit = nullptr;  // Printcap Name
    QToolButton* configFileButton = nullptr;
    QToolButton* logFileButton = nullptr;
    QToolButton* usernameMapButton = nullptr;
    QToolButton* printcapNameButton = nullptr;
    QGroupBox* commandsBox = nullptr;  // "Commands"
    QLineEdit* dfreeCommandEdit = nullptr;  // DiskFree Command
    QLineEdit* preexecEdit = nullptr;  // Execute by logon
    QLineEdit* postexecEdit = nullptr;  // Execute by logout
    QToolButton* dfreeCommandButton = nullptr;
    QToolButton* preexecButton = nullptr;
    QToolButton* postexecButton = nullptr;

    QList<QPair<QLineEdit*, FilledText>> filled_;
    QHash<const QObject*, FieldCommand> fieldCommands_;  // the command of a field's button
    std::optional<std::string> loadedInterfaces_;
    QString shownAddress_, shownMask_;
    bool debugClasses_ = false;
    bool filling_ = false;  // the program, not the user, is setting the fields
};
