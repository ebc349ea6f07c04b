#pragma once
// "Who can use what": none, read or write for every share of the file and every user of Samba's
// password database (else the system's), as a table with a filter; a cell's tool tip names the
// step and line that decided it. The machine is asked off the window's thread.
#include <QDialog>
#include <string>
#include <vector>

#include "AccessMatrix.h"
#include "BackgroundJob.h"

class QLabel;
class QLineEdit;
class QTableWidget;

class AccessMatrixDialog : public QDialog {
    Q_OBJECT
public:
    explicit AccessMatrixDialog(QWidget* parent = nullptr);

    // Every share of WorkFile (the working copy of Source, the opened file); Users empty: the machine's.
    void ShowFile(const std::string& Source, const std::string& WorkFile, const std::vector<std::string>& Users = {});

signals:
    void Filled();  // the table holds the answer (for tests)

private:
    struct Answer {
        std::vector<std::string> Users;
        std::vector<vellicor::AccessMatrixRow> Rows;
    };
    void ShowAnswer(const Answer& answer);
    void ApplyFilter();

    QLineEdit* filterEdit = nullptr;
    QTableWidget* table = nullptr;
    QLabel* noteLabel = nullptr;
    vellicor::BackgroundJob job_;
};
