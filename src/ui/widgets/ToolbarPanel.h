#pragma once
// The toolbar's panel, which Qt has no exact match for.
#include <QFrame>

// The toolbar panel: a click on the bare panel (not on a button) is reported as clicked().
class ToolbarPanel : public QFrame {
    Q_OBJECT
public:
    explicit ToolbarPanel(QWidget* parent = nullptr);
signals:
    void clicked();
protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
