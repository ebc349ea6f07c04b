/*
 * Finds a Qt binary resource file, mounts it in the resource system for the length of one call and
 * collects the PNG sizes of one index into a QIcon. A folder given to SetIconLibraryFolder takes
 * the place of the search around the program. It is one process-wide value, so it must be set
 * before the icons it should affect are extracted.
 */
#include "IconLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QResource>

namespace vellicor {
namespace {

QString& LibraryFolder() {
    static QString folder;
    return folder;
}

} // namespace

void SetIconLibraryFolder(const QString& folder) { LibraryFolder() = folder; }

QString FindIconLibrary(const QString& libraryFile, const QString& programFolder) {
    if (libraryFile.contains('/')) return libraryFile;
    // The build folder holds the library beside the program; an installed program has it in
    // PREFIX/share/vellicor, with the program in PREFIX/bin.
    const QString beside = QDir(programFolder).filePath(libraryFile);
    // From /usr/bin this gives /usr/share/vellicor/ and the file name; cleanPath resolves the ..
    // and the doubled slash.
    const QString shared = QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral("../share/vellicor/")) +
                                           QLatin1Char('/') + libraryFile);
    for (const QString& candidate : {beside, shared})
        if (QFileInfo(candidate).isFile()) return candidate;
    return beside;
}

QIcon ExtractIcon(const QString& libraryFile, int index) {
    const QString path = LibraryFolder().isEmpty()
                             ? FindIconLibrary(libraryFile, QCoreApplication::applicationDirPath())
                             : (libraryFile.contains('/') ? libraryFile : QDir(LibraryFolder()).filePath(libraryFile));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QIcon();
    // Read whole and registered only for this call, so nothing stays mapped or cached.
    const QByteArray data = file.readAll();
    const QString root = QStringLiteral("/vellicor-icon-library");
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    // registerResource refers to the bytes without copying them, so data has to outlive the
    // registration.
    if (data.isEmpty() || !QResource::registerResource(bytes, root)) return QIcon();
    QIcon icon;
    const QDir sizes(QStringLiteral(":%1/icons/%2").arg(root).arg(index));
    // An index without a folder lists no files, and the icon stays null.
    for (const QFileInfo& entry : sizes.entryInfoList({QStringLiteral("*.png")}, QDir::Files)) {
        QPixmap pixmap(entry.filePath());
        if (!pixmap.isNull()) icon.addPixmap(pixmap);
    }
    // Needs the same pointer and root as the registration, and must come after the loop, whose
    // pixmaps are decoded from the mounted files.
    QResource::unregisterResource(bytes, root);
    return icon;
}

} // namespace vellicor
