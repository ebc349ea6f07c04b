#pragma once
// The advanced global settings form: a preview layout of every global parameter, all disabled, and
// the "All parameters" table of the global section, whose edits OK hands to the caller to write.
#include <QDialog>
#include <QList>
#include <string>

class AllParametersView;
class QPushButton;
class QTabWidget;

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class AdvancedGlobalsDialog : public QDialog {
    Q_OBJECT
public:
    explicit AdvancedGlobalsDialog(QWidget* parent = nullptr);
    void FormCreate();
    // Shows the global section of the working copy in the table and makes its tab the current one.
    void ShowAllParameters(const std::string& file, const std::string& section);
    AllParametersView* AllParametersPage() const { return AllParameters; }

private:
    // Controls, found by tests through their objectName.
    QGroupBox* GroupBox1 = nullptr;
    QList<QLineEdit*> Edits;        // Edit1 .. Edit46
    QList<QCheckBox*> CheckBoxes;   // CheckBox1 .. CheckBox18
    QLabel* Label3 = nullptr;       // "Comming soon in the final release"
    QTabWidget* PageControl1 = nullptr;
    AllParametersView* AllParameters = nullptr;
    QPushButton* BitBtn1 = nullptr;  // OK
    QPushButton* BitBtn2 = nullptr;  // Abort
};
