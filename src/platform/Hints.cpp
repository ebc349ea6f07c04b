/*
 * Splits a hint at its first bar and stores the parts on a widget or an action, replacing earlier
 * tips.
 */
#include "Hints.h"

#include <QAction>
#include <QWidget>

namespace vellicor {

QString ShortHint(const QString& hint) {
    const qsizetype bar = hint.indexOf('|');
    return bar < 0 ? hint : hint.left(bar);
}

QString LongHint(const QString& hint) {
    const qsizetype bar = hint.indexOf('|');
    // Only the first bar divides: a|b|c gives the long part b|c, and a bar at the end gives an
    // empty one.
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void SetHint(QWidget* widget, const QString& hint) {
    widget->setProperty("Hint", hint);
    widget->setToolTip(ShortHint(hint));
    widget->setStatusTip(LongHint(hint));
}

void SetHint(QAction* action, const QString& hint) {
    action->setProperty("Hint", hint);
    action->setToolTip(ShortHint(hint));
    action->setStatusTip(LongHint(hint));
}

} // namespace vellicor
