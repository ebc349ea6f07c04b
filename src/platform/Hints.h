#pragma once
// Hints in the form "short|long": the short part is the tool tip, the long part the status-bar
// text; a hint without "|" is both. The whole hint is kept in the "Hint" property.
#include <QString>

class QAction;
class QWidget;

namespace vellicor {

QString ShortHint(const QString& hint);
QString LongHint(const QString& hint);
void SetHint(QWidget* widget, const QString& hint);
void SetHint(QAction* action, const QString& hint);

} // namespace vellicor
