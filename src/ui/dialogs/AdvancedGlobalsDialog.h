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
    // Shows the global section of the working copy in the table and makes its tab the current one.
    void ShowAllParameters(const std::string& file, const std::string& section);
    AllParametersView* AllParametersPage() const { return allParametersView; }

private:
    // Controls, found by tests through their objectName.
    QGroupBox* previewBox = nullptr;
    QList<QLineEdit*> previewEdits;  // each named after its caption
    QList<QCheckBox*> previewBoxes;
    QLabel* comingSoonNotice = nullptr;       // "Comming soon in the final release"
    QTabWidget* tabs = nullptr;
    AllParametersView* allParametersView = nullptr;
    QPushButton* okButton = nullptr;  // OK
    QPushButton* abortButton = nullptr;  // Abort
};
