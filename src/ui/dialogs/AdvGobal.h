#pragma once
// The advanced global settings form: a preview layout of every global parameter, all disabled.
// It reads nothing and writes nothing.
#include <QDialog>
#include <QList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class TAdvGlobalForm : public QDialog {
    Q_OBJECT
public:
    explicit TAdvGlobalForm(QWidget* parent = nullptr);
    void FormCreate();

private:
    // Controls, found by tests through their objectName.
    QGroupBox* GroupBox1 = nullptr;
    QList<QLineEdit*> Edits;        // Edit1 .. Edit46
    QList<QCheckBox*> CheckBoxes;   // CheckBox1 .. CheckBox18
    QLabel* Label3 = nullptr;       // "Comming soon in the final release"
};
