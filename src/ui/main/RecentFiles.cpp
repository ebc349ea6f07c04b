/*
 * Keeps a short list of absolute paths in QSettings; each change reads the list, alters it and
 * stores it whole.
 */
#include "RecentFiles.h"

#include <QFileInfo>
#include <QSettings>

namespace vellicor {
namespace {

const QString kKey = QStringLiteral("RecentFiles");

void Store(const QStringList& files) {
    QSettings settings;
    settings.setValue(kKey, files);
}

} // namespace

QStringList RecentFiles() {
    QStringList files = QSettings().value(kKey).toStringList();
    files.removeAll(QString());
    if (files.size() > kMaxRecentFiles) files = files.mid(0, kMaxRecentFiles);  // an edited settings file
    return files;
}

void AddRecentFile(const QString& Path) {
    const QString absolute = QFileInfo(Path).absoluteFilePath();
    QStringList files = RecentFiles();
    // Removing before prepending moves a reopened file to the front, so it neither appears twice
    // nor pushes another entry out.
    files.removeAll(absolute);
    files.prepend(absolute);
    Store(files.mid(0, kMaxRecentFiles));
}

void RemoveRecentFile(const QString& Path) {
    QStringList files = RecentFiles();
    files.removeAll(QFileInfo(Path).absoluteFilePath());
    Store(files);
}

} // namespace vellicor
