#pragma once
// Up and down arrows beside a number field, which Qt has no exact match for.
#include <QWidget>

class QLineEdit;
class QToolButton;

// An up-down control attached to an edit: its arrows and the edit's arrow keys step the edit's number
// within Min..Max without wrapping around. The edit may hold a number past the range set by code
// ("12"): the arrow towards the range steps it, the other leaves it.
class UpDownButtons : public QWidget {
    Q_OBJECT
public:
    UpDownButtons(QLineEdit* associate, int min, int max, QWidget* parent = nullptr);
    void StepUp() { Step(+1); }
    void StepDown() { Step(-1); }
    QToolButton* UpButton = nullptr;
    QToolButton* DownButton = nullptr;
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
private:
    void Step(int delta);
    QLineEdit* associate_;
    int min_, max_;
};
