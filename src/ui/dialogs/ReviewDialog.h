#pragma once
// "Review changes": one or more unified diffs, each under a heading that says which two versions
// of the file it compares. Only to read; Close ends it. Asked as a question, it shows the change to be
// made and the button that makes it.
#include <QDialog>
#include <QString>
#include <string>
#include <vector>

struct DiffPane {
    QString Heading;   // "On disk now -> what Save would write"
    std::string Diff;  // as UnifiedDiff prints it
};

class ReviewDialog : public QDialog {
    Q_OBJECT
public:
    // The panes from top to bottom; each one's view is named DiffView1, DiffView2, ...
    ReviewDialog(QWidget* parent, const QString& Caption, const std::vector<DiffPane>& Panes);
    // A question about a change, with its diffs: Question above them (label "ReviewQuestion"), a button
    // Accept ("AcceptButton") that accepts, and Cancel ("CancelButton", the default) that rejects.
    ReviewDialog(QWidget* parent, const QString& Caption, const QString& Question, const std::vector<DiffPane>& Panes,
                 const QString& Accept);
};
