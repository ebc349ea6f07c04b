/*
 * Fills labels from the running program's own version block and turns captions with mnemonic marks
 * into plain text. Without a readable block, show is never called.
 */
#include "VersionLabels.h"

#include <QCoreApplication>
#include <QStringList>
#include <vector>

#include "VersionInfo.h"

void ForEachVersionValue(const QStringList& keys, const std::function<void(int, const QString&)>& show) {
    const QString self = QCoreApplication::applicationFilePath();
    const uint32_t size = vellicor::GetFileVersionInfoSize(self);
    if (size == 0) return;
    std::vector<char> block(size);
    if (!vellicor::GetFileVersionInfo(self, size, block.data())) return;
    for (int i = 0; i < keys.size(); ++i)
        show(i, vellicor::VersionValue(block.data(), "\\StringFileInfo\\040904E4\\" + keys[i]));
}

// A single & is dropped and a doubled one becomes one: "S&ave && go" gives "Save & go". An & at
// the very end vanishes.
QString CaptionText(const QString& caption) {
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') shown += '&';
            ++i;
            if (i < caption.size() && caption[i] != '&') shown += caption[i];
            continue;
        }
        shown += caption[i];
    }
    return shown;
}
