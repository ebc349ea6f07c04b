#pragma once
// Every parameter a section can hold, in one table with a filter, editing by type, "Reset to
// inherited" and the help of the current row. Serves the section editor and the global section alike.
// It stages edits only: the editor that hosts it writes them on OK (through the document).
#include <QByteArray>
#include <QWidget>
#include <string>

#include "ParameterRows.h"

class AllParametersModel;
class ParameterFilter;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

class AllParametersView : public QWidget {
    Q_OBJECT
public:
    explicit AllParametersView(QWidget* parent = nullptr);

    // Shows the section of the working copy afresh: staged edits of the last one are gone.
    void ShowSection(const std::string& file, const std::string& section);
    vellicor::ParameterRows* Rows() const;
    bool Changed() const;

    // Another editor of the same section changed a value: the table shows it staged, without Edited.
    // Value is read in the sense of name. False when the table has no such parameter or refuses it.
    bool ShowValueFromElsewhere(const std::string& name, const std::string& value);
    // Makes the parameter the current row (clearing a filter that hides it).
    void SelectParameter(const std::string& name);

    void ResetCurrentClick();

signals:
    // The user changed a value here (or reset it): value in the sense of name.
    void Edited(const QByteArray& name, const QByteArray& value);

protected:
    void showEvent(QShowEvent* event) override;

private:
    int CurrentRow() const;
    void ShowFirstMatch();
    void ShowHelpOfCurrent();

    AllParametersModel* model_ = nullptr;
    ParameterFilter* filter_ = nullptr;
    QLineEdit* FilterEdit = nullptr;
    QCheckBox* OnlySetBox = nullptr;
    QPushButton* ResetButton = nullptr;
    QTableView* Table = nullptr;
    QPlainTextEdit* HelpPane = nullptr;
    QLabel* Message = nullptr;
};
