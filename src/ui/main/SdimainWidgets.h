#pragma once
// Two small controls of the main window that Qt has no exact match for.
#include <QFrame>

class QLineEdit;
class QToolButton;

// The toolbar panel: a click on the bare panel (not on a button) is reported as clicked().
class TSpeedPanel : public QFrame {
    Q_OBJECT
public:
    explicit TSpeedPanel(QWidget* parent = nullptr);
signals:
    void clicked();
protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// An up-down control attached to an edit: its arrows and the edit's arrow keys step the edit's number
// within Min..Max without wrapping around. The edit may hold a number past the range set by code
// ("12"): the arrow towards the range steps it, the other leaves it.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    TUpDown(QLineEdit* associate, int min, int max, QWidget* parent = nullptr);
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
