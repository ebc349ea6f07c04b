/*
 * Hands Qt the desktop entry's id and the drawn icon; the icon needs pixmaps, so the application
 * object must exist first.
 */
#include "DesktopIdentity.h"

#include <QApplication>

#include "ApplicationIcon.h"

namespace vellicor {

QString DesktopId() { return QStringLiteral(VELLICOR_APP_ID); }

void IntroduceToDesktop() {
    QGuiApplication::setDesktopFileName(DesktopId());
    QApplication::setWindowIcon(ApplicationIcon());
}

} // namespace vellicor
