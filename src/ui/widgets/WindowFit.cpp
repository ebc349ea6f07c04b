/*
 * Puts a page into a scroll area and caps a window's size by its screen's free room.
 */
#include "WindowFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

QScrollArea* ScrollingPage(QWidget* content) {
    auto* area = new QScrollArea;
    area->setObjectName(content->objectName() + QStringLiteral("Scroll"));
    area->setWidget(content);
    // The content grows with the area and scrolls once the area is smaller than its minimum size.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    return area;
}

void ResizeWithinScreen(QWidget* window, const QSize& wanted) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window->resize(wanted);
        return;
    }
    // The frame and the title bar take some of the free room too.
    const QSize room = screen->availableGeometry().size() - QSize(16, 48);
    // With 960 x 540 free, room is 944 x 492; a larger minimum size hint raises that cap.
    window->resize(wanted.boundedTo(room.expandedTo(window->minimumSizeHint())));
}
