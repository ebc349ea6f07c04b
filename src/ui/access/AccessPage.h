#pragma once
// The section editor's "Access" page: whether a user, connecting from an address, may use the share,
// and why: Samba's steps with a green, red or grey mark and the line that decided each. A click on a
// step asks for that parameter in "All parameters". The machine is asked off the window's thread.
#include <QWidget>
#include <string>

#include "BackgroundJob.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vellicor {
struct AccessAnswer;
}

class AccessPage : public QWidget {
    Q_OBJECT
public:
    explicit AccessPage(QWidget* parent = nullptr);

    // The share of Source (the opened file) as its working copy WorkFile has it: the page empties, and
    // the users to choose from are asked for.
    void ShowShare(const std::string& Source, const std::string& WorkFile, const std::string& Share);
    // Explains for the user and address the page holds.
    void Explain();

signals:
    void ParameterChosen(const QString& name);
    // An explanation was shown (for tests and the busy mark).
    void Explained();

private:
    void ShowAnswer(const vellicor::AccessAnswer& answer);
    void ChooseStep(QTreeWidgetItem* item);

    QComboBox* userBox = nullptr;
    QLineEdit* fromEdit = nullptr;
    QPushButton* explainButton = nullptr;
    QTreeWidget* stepsView = nullptr;
    QLabel* summaryLabel = nullptr;
    std::string source_, workFile_, share_;
    vellicor::BackgroundJob usersJob_, explainJob_;
};
