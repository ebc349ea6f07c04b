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

#include "Records.h"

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
    void ShowService(const vellicor::TServiceRecord& service);
    // Appends one entry to "Copy from"; selects it when it names the loaded "copy" value.
    void AddCopySource(const std::string& name);
    // Writes every control back into its field. A control the user left alone gives back exactly
    // the value it was filled with (absent texts stay absent, bytes that are no valid text stay).
    void StoreService(vellicor::TServiceRecord& service) const;

    void FormCreate();
    void Edit1Change(const QString& text);
    void CommandBtnClick(QObject* sender);
    void PathBtnClick();
    void UsersBtnClick();
    void HostsBtnClick();
    void MangledMapClick();
    void MagicCharClick();

    // The "All parameters" tab: the section of the working copy, shown with the values of the other tabs.
    void ShowAllParameters(const std::string& file, const std::string& section);
    AllParametersView* AllParametersPage() const { return AllParameters; }
    // Whether a control of the other tabs holds the row's parameter (StoreService then carries it).
    bool HoldsParameter(const vellicor::ParameterRow& row) const;
    // F1: the help of the parameter behind the focused control.
    void HelpForFocus();

    // The mangling character as the button shows it (one 8-bit code).
    unsigned char ManglingCode() const { return manglingCode_; }
    void SetManglingCode(unsigned char code);

private:
    // Controls, found by tests through their objectName.
    QTabWidget* PageControl1 = nullptr;
    QPushButton* BitBtn1 = nullptr;  // OK
    QPushButton* BitBtn2 = nullptr;  // Abort

    // "Basics"
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr;
    QComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr, *ComboBox3 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr, *CheckBox4 = nullptr,
              *CheckBox5 = nullptr, *CheckBox6 = nullptr;
    QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr;

    // "Printers"
    QLineEdit *Edit101 = nullptr, *Edit102 = nullptr, *Edit103 = nullptr, *Edit104 = nullptr,
              *Edit105 = nullptr, *Edit106 = nullptr, *Edit107 = nullptr;
    QSpinBox* SpinEdit101 = nullptr;
    QCheckBox *CheckBox101 = nullptr, *CheckBox102 = nullptr;
    QToolButton *SpeedButton101 = nullptr, *SpeedButton102 = nullptr, *SpeedButton103 = nullptr,
                *SpeedButton104 = nullptr, *SpeedButton105 = nullptr;

    // "Users / Restrictions"
    QLineEdit *Edit201 = nullptr, *Edit202 = nullptr, *Edit203 = nullptr, *Edit204 = nullptr,
              *Edit205 = nullptr, *Edit206 = nullptr, *Edit207 = nullptr, *Edit208 = nullptr,
              *Edit209 = nullptr, *Edit210 = nullptr, *Edit211 = nullptr;
    QSpinBox* SpinEdit201 = nullptr;
    QToolButton *SpeedButton201 = nullptr, *SpeedButton202 = nullptr, *SpeedButton203 = nullptr,
                *SpeedButton204 = nullptr, *SpeedButton205 = nullptr, *SpeedButton206 = nullptr,
                *SpeedButton207 = nullptr, *SpeedButton208 = nullptr, *SpeedButton209 = nullptr,
                *SpeedButton210 = nullptr, *SpeedButton211 = nullptr;

    // "Commands / Misc"
    QLineEdit *Edit301 = nullptr, *Edit302 = nullptr, *Edit303 = nullptr, *Edit304 = nullptr,
              *Edit305 = nullptr, *Edit306 = nullptr, *Edit307 = nullptr, *Edit308 = nullptr,
              *Edit309 = nullptr;
    QComboBox* ComboBox301 = nullptr;
    QToolButton *SpeedButton301 = nullptr, *SpeedButton302 = nullptr, *SpeedButton303 = nullptr,
                *SpeedButton304 = nullptr, *SpeedButton305 = nullptr, *SpeedButton306 = nullptr,
                *SpeedButton307 = nullptr, *SpeedButton308 = nullptr, *SpeedButton309 = nullptr;
    QCheckBox* CheckBox301 = nullptr;

    // "Toggles"
    QCheckBox *CheckBox401 = nullptr, *CheckBox402 = nullptr, *CheckBox403 = nullptr,
              *CheckBox404 = nullptr, *CheckBox405 = nullptr, *CheckBox406 = nullptr,
              *CheckBox407 = nullptr, *CheckBox408 = nullptr, *CheckBox409 = nullptr,
              *CheckBox410 = nullptr, *CheckBox411 = nullptr, *CheckBox412 = nullptr,
              *CheckBox413 = nullptr, *CheckBox414 = nullptr, *CheckBox415 = nullptr,
              *CheckBox416 = nullptr, *CheckBox417 = nullptr, *CheckBox418 = nullptr,
              *CheckBox419 = nullptr;
    QComboBox* ComboBox401 = nullptr;

    // "All parameters"
    AllParametersView* AllParameters = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One control bound to one field, with what the control held right after it was filled.
    struct TextBinding {
        QLineEdit* edit;
        vellicor::Text vellicor::TServiceRecord::*field;
        QString filled;
        std::size_t parmRow = 0;  // the primary row of the field's group in the parameter table
    };
    struct BoolBinding {
        QCheckBox* box;
        bool vellicor::TServiceRecord::*field;
        bool inverted;
        std::size_t parmRow = 0;
    };
    struct NumberBinding {
        QSpinBox* spin;
        int32_t vellicor::TServiceRecord::*field;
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
    QLineEdit* AddText(const QString& name, vellicor::Text vellicor::TServiceRecord::*field);
    QCheckBox* AddBool(const QString& name, const QString& caption,
                       bool vellicor::TServiceRecord::*field, bool inverted = false);
    QSpinBox* AddNumber(const QString& name, int maximum, int32_t vellicor::TServiceRecord::*field);
    QToolButton* MakeButton(const QString& name);
    QComboBox* MakeList(const QString& name, const QStringList& items);
    // An edit field with its button beside it, bound to one text field of the record.
    struct ButtonedField {
        QLineEdit** edit;
        QToolButton** button;
        const char* caption;
        vellicor::Text vellicor::TServiceRecord::*field;
    };
    // Makes each row's edit and button, named Edit<firstEdit + i> and SpeedButton<firstButton + i>;
    // place then wires row i and puts it into its group box.
    void AddButtonedFields(std::span<const ButtonedField> rows, int firstEdit, int firstButton,
                           const std::function<void(int, const ButtonedField&)>& place);
    // Button and edit of one field react alike: the click of one, the double click of the other.
    void WireButton(QToolButton* button, QLineEdit* edit, void (SectionEditorDialog::*handler)());
    void WireCommand(QToolButton* button, QLineEdit* edit, int tag);
    QLineEdit* CommandField(int tag) const;

    std::vector<TextBinding> texts_;
    std::vector<BoolBinding> bools_;
    std::vector<NumberBinding> numbers_;
    std::vector<std::pair<QLineEdit*, void (SectionEditorDialog::*)()>> doubleClickHandlers_;
    // The controls that hold a field in a form of their own (the mask lists, the case list, the
    // mangling character): how each shows a record's value, for the "All parameters" join.
    struct OtherBinding {
        QWidget* control;
        std::size_t parmRow;
        std::function<void(const vellicor::TServiceRecord&)> show;
    };
    std::vector<OtherBinding> others_;
    std::vector<std::pair<QLineEdit*, QToolButton*>> fieldButtons_;  // a field and the button beside it
    // Disables, with a note, the controls of parameters the installed Samba does not know.
    void MarkFieldsSambaIgnores();
    std::size_t manglingRow_ = 0;  // the mangling character's row, which has no signal of its own

    vellicor::TServiceRecord loaded_;  // the record as ShowService got it
    QString filledName_;
    int filledMask_[3] = {-1, -1, -1};
    int filledCase_ = -1;
    int filledCopy_ = 0;
    unsigned char manglingCode_ = 0;
    bool syncing_ = false;  // the program, not the user, is setting controls of the joined views
};

// The main window's editor, created with it and freed with it; null while there is none.
extern SectionEditorDialog* SectionEditor;
