#include "ToolbarPanel.h"

#include <QMouseEvent>

ToolbarPanel::ToolbarPanel(QWidget* parent) : QFrame(parent) {}

void ToolbarPanel::mouseReleaseEvent(QMouseEvent* event) {
    // Buttons take their own clicks; only a release on the panel itself arrives here.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
    QFrame::mouseReleaseEvent(event);
}
