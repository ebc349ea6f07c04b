#pragma once
// The section editor: one service of the working copy, with every per-service parameter the model
// knows, in five tabs. One instance, a child of the main window, lives for the whole run; the
// services list fills it from CurrentService, shows it modally and, on OK, takes the values back.
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "DocumentSettings.h"
#include "Records.h"

class AccessPage;
class AllParametersView;
namespace vellicor {
struct ParameterRow;
}

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;

class SectionEditorDialog : public QDialog {
    Q_OBJECT
public:
    explicit SectionEditorDialog(QWidget* parent = nullptr);
    ~SectionEditorDialog() override;

    // Fills every control from the record and empties "Copy from" down to "(none)".
    // Readings: what the document's last load read for each row, for the marks on values Samba refused.
    void ShowService(const vellicor::ServiceSettings& service, const vellicor::DocumentSettings& readings = {});
    // Appends one entry to "Copy from"; selects it when it names the loaded "copy" value.
    void AddCopySource(const std::string& name);
    // Writes every control back into its field. A control the user left alone gives back exactly
    // the value it was filled with (absent texts stay absent, bytes that are no valid text stay).
    void StoreService(vellicor::ServiceSettings& service) const;

    void ShowNameInTitle(const QString& text);
    // A line above the tabs on where the section lives and what OK does there (a share of Samba's
    // registry is written at once, past the edit history); empty hides it.
    void ShowPlaceNote(const QString& text);
    void ComposeCommandClick(QLineEdit* field);
    void ChoosePathClick();
    void ChooseUsersClick();
    void ComposeHostsClick();
    void ComposeMangledMapClick();
    void PickManglingCharClick();

    // The "All parameters" tab: the section of the working copy, shown with the values of the other tabs.
    void ShowAllParameters(const std::string& file, const std::string& section);
    AllParametersView* AllParametersPage() const { return allParametersView; }
    // The "Access" tab: who may use the section of WorkFile, the working copy of Source.
    void ShowAccess(const std::string& source, const std::string& workFile, const std::string& section);
    // Whether a control of the other tabs holds the row's parameter (StoreService then carries it).
    bool HoldsParameter(const vellicor::ParameterRow& row) const;
    // F1: the help of the parameter behind the focused control.
    void HelpForFocus();

    // The mangling character as the button shows it (one 8-bit code).
    unsigned char ManglingCode() const { return manglingCode_; }
    void SetManglingCode(unsigned char code);

private:
    // Controls, found by tests through their objectName.
    QTabWidget* tabs = nullptr;
    QLabel* placeNote = nullptr;  // where the section lives, when not in the file
    QPushButton* okButton = nullptr;  // OK
    QPushButton* abortButton = nullptr;  // Abort

    // "Basics"
    QLineEdit *serviceNameEdit = nullptr, *pathEdit = nullptr, *commentEdit = nullptr, *usernameEdit = nullptr;
    QComboBox *createMaskUserList = nullptr, *createMaskGroupList = nullptr, *createMaskAllList = nullptr;
    QCheckBox *guestOnlyBox = nullptr, *onlyUserBox = nullptr, *guestOkBox = nullptr, *readOnlyBox = nullptr,
              *availableBox = nullptr, *browseableBox = nullptr;
    QToolButton *choosePathButton = nullptr, *chooseUsernameButton = nullptr;

    // "Printers"
    QLineEdit *printerEdit = nullptr, *printerDriverEdit = nullptr, *printCommandEdit = nullptr, *lppauseCommandEdit = nullptr,
              *lpqCommandEdit = nullptr, *lpresumeCommandEdit = nullptr, *lprmCommandEdit = nullptr;
    QSpinBox* minPrintSpaceSpin = nullptr;
    QCheckBox *printOkBox = nullptr, *postscriptBox = nullptr;
    QToolButton *composePrintCommandButton = nullptr, *composeLppauseCommandButton = nullptr, *composeLpqCommandButton = nullptr,
                *composeLpresumeCommandButton = nullptr, *composeLprmCommandButton = nullptr;

    // "Users / Restrictions"
    QLineEdit *hostsAllowEdit = nullptr, *hostsDenyEdit = nullptr, *readListEdit = nullptr, *writeListEdit = nullptr,
              *invalidUsersEdit = nullptr, *validUsersEdit = nullptr, *adminUsersEdit = nullptr, *guestAccountEdit = nullptr,
              *forceUserEdit = nullptr, *forceGroupEdit = nullptr, *dontDescendEdit = nullptr;
    QSpinBox* maxConnectionsSpin = nullptr;
    QToolButton *composeHostsAllowButton = nullptr, *composeHostsDenyButton = nullptr, *chooseReadListButton = nullptr,
                *chooseWriteListButton = nullptr, *chooseInvalidUsersButton = nullptr, *chooseValidUsersButton = nullptr,
                *chooseAdminUsersButton = nullptr, *chooseGuestAccountButton = nullptr, *chooseForceUserButton = nullptr,
                *chooseForceGroupButton = nullptr, *chooseDontDescendButton = nullptr;

    // "Commands / Misc"
    QLineEdit *preexecEdit = nullptr, *postexecEdit = nullptr, *rootPreexecEdit = nullptr, *rootPostexecEdit = nullptr,
              *includeEdit = nullptr, *magicScriptEdit = nullptr, *magicOutputEdit = nullptr, *mangledMapEdit = nullptr,
              *volumeEdit = nullptr;
    QComboBox* copyList = nullptr;
    QToolButton *composePreexecButton = nullptr, *composePostexecButton = nullptr, *composeRootPreexecButton = nullptr,
                *composeRootPostexecButton = nullptr, *composeIncludeButton = nullptr, *composeMagicScriptButton = nullptr,
                *composeMagicOutputButton = nullptr, *composeMangledMapButton = nullptr, *manglingCharButton = nullptr;
    QCheckBox* mangledNamesBox = nullptr;

    // "Toggles"
    QCheckBox *mapArchiveBox = nullptr, *mapHiddenBox = nullptr, *mapSystemBox = nullptr,
              *alternatePermissionsBox = nullptr, *hideDotFilesBox = nullptr, *wideLinksBox = nullptr,
              *deleteReadonlyBox = nullptr, *mangleCaseBox = nullptr, *caseSensitiveBox = nullptr,
              *preserveCaseBox = nullptr, *shortPreserveCaseBox = nullptr, *lockingBox = nullptr,
              *strictLockingBox = nullptr, *shareModesBox = nullptr, *revalidateBox = nullptr,
              *setDirectoryBox = nullptr, *syncAlwaysBox = nullptr, *fakeOplocksBox = nullptr,
              *statusBox = nullptr;
    QComboBox* defaultCaseList = nullptr;

    // "All parameters"
    AllParametersView* allParametersView = nullptr;
    // "Access"
    AccessPage* accessPage = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One control bound to one field, with what the control held right after it was filled.
    struct TextBinding {
        QLineEdit* edit;
        vellicor::Text vellicor::ServiceSettings::*field;
        QString filled;
        std::size_t parmRow = 0;  // the primary row of the field's group in the parameter table
    };
    struct BoolBinding {
        QCheckBox* box;
        bool vellicor::ServiceSettings::*field;
        bool inverted;
        std::size_t parmRow = 0;
    };
    struct NumberBinding {
        QSpinBox* spin;
        int32_t vellicor::ServiceSettings::*field;
        QString filled;
        std::size_t parmRow = 0;
    };

    void BuildBasicsTab(QWidget* page);
    void BuildPrintersTab(QWidget* page);
    void BuildUsersTab(QWidget* page);
    void BuildCommandsTab(QWidget* page);
    void BuildTogglesTab(QWidget* page);
    void BuildAllParametersTab();
    // A control of the other tabs changed: the table shows the field's value.
    void ShowFieldInTable(std::size_t parmRow);
    // The table changed a value: the control of its field, if any, shows it.
    void ShowTableValueInField(const std::string& name, const std::string& value);
    // The binding's control for the parameter-table group that begins at parmRow; null when none.
    QWidget* ControlOfGroup(std::size_t parmRow) const;
    QLineEdit* AddText(const QString& name, vellicor::Text vellicor::ServiceSettings::*field);
    QCheckBox* AddBool(const QString& name, const QString& caption,
                       bool vellicor::ServiceSettings::*field, bool inverted = false);
    QSpinBox* AddNumber(const QString& name, int maximum, int32_t vellicor::ServiceSettings::*field);
    QToolButton* MakeButton(const QString& name);
    QComboBox* MakeList(const QString& name, const QStringList& items);
    // An edit field with its button beside it, bound to one text field of the record.
    struct ButtonedField {
        QLineEdit** edit;
        const char* name;  // the edit's object name: the key it edits
        QToolButton** button;
        const char* buttonName;
        const char* caption;
        vellicor::Text vellicor::ServiceSettings::*field;
    };
    // Makes each row's edit and button; place then wires row i and puts it into its group box.
    void AddButtonedFields(std::span<const ButtonedField> rows,
                           const std::function<void(int, const ButtonedField&)>& place);
    // Button and edit of one field react alike: the click of one, the double click of the other.
    void WireButton(QToolButton* button, QLineEdit* edit, void (SectionEditorDialog::*handler)());
    // The button and the double click of the edit open the command composer on the edit.
    void WireCommand(QToolButton* button, QLineEdit* edit);

    std::vector<TextBinding> texts_;
    std::vector<BoolBinding> bools_;
    std::vector<NumberBinding> numbers_;
    std::vector<std::pair<QLineEdit*, std::function<void()>>> doubleClickHandlers_;
    // The controls that hold a field in a form of their own (the mask lists, the case list, the
    // mangling character): how each shows a record's value, for the "All parameters" join.
    struct OtherBinding {
        QWidget* control;
        std::size_t parmRow;
        std::function<void(const vellicor::ServiceSettings&)> show;
    };
    std::vector<OtherBinding> others_;
    std::vector<std::pair<QLineEdit*, QToolButton*>> fieldButtons_;  // a field and the button beside it
    // Disables, with a note, the controls of parameters the installed Samba does not know.
    void MarkFieldsSambaIgnores();
    std::size_t manglingRow_ = 0;  // the mangling character's row, which has no signal of its own

    // The first entry of "Copy from": the section copies no other.
    static inline const QString NoCopySource = QStringLiteral("(none)");

    vellicor::ServiceSettings loaded_;  // the record as ShowService got it
    QString filledName_;
    int filledMask_[3] = {-1, -1, -1};
    int filledCase_ = -1;
    int filledCopy_ = 0;
    unsigned char manglingCode_ = 0;
    bool syncing_ = false;  // the program, not the user, is setting controls of the joined views
};

// The main window's editor, created with it and freed with it; null while there is none.
extern SectionEditorDialog* SectionEditor;
