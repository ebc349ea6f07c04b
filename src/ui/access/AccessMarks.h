#pragma once
// The marks of the access windows: green for allowed, red for refused, grey for cannot tell.
#include <QColor>
#include <QIcon>

#include "AccessExplainer.h"

QColor VerdictColor(vellicor::AccessVerdict Verdict);
QIcon VerdictIcon(vellicor::AccessVerdict Verdict);
QIcon ColouredMark(const QColor& Colour);
