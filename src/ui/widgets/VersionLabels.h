#pragma once
// Reads the running program's version block for the about box and the splash screen.
#include <QString>
#include <functional>

// Calls show(value) for each query path found, in the given order; nothing when the program has no
// version block.
void ForEachVersionValue(const QStringList& keys, const std::function<void(int, const QString&)>& show);

// The text a caption shows: "&&" stands for one ampersand, a single "&" marks a shortcut letter
// and is not shown. (Qt labels without a buddy show ampersands as written.)
QString CaptionText(const QString& caption);
