#pragma once
// Windows that fit a small screen (1366 x 768, or 1920 x 1080 at 200%, which leaves 960 x 540 of the
// program's pixels): content that wants more room scrolls, and no window opens larger than its screen.
#include <QScrollArea>
#include <QSize>

// content in a frameless scroll area that fills the page it is put on; the area takes no focus.
QScrollArea* ScrollingPage(QWidget* content);

// Resizes window to wanted, within what the screen it is on (else the primary screen) has free.
void ResizeWithinScreen(QWidget* window, const QSize& wanted);
