// Build tool: writes the program's icon into an icon theme folder, as hicolor/NxN/apps/ID.png for
// every theme size and hicolor/scalable/apps/ID.svg. Arguments: the theme folder and the ID.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

#include "ApplicationIcon.h"

int main(int argc, char** argv) {
    const QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s THEME_FOLDER ID\n", argv[0]);
        return 2;
    }
    const QDir theme(QString::fromLocal8Bit(argv[1]));
    const QString id = QString::fromLocal8Bit(argv[2]);
    for (const int size : vellicor::kApplicationIconSizes) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString file = theme.filePath(folder + '/' + id + QStringLiteral(".png"));
        if (!theme.mkpath(folder) || !vellicor::DrawApplicationIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    const QString svgFile = theme.filePath(QStringLiteral("scalable/apps/") + id + QStringLiteral(".svg"));
    QFile svg(svgFile);
    if (!theme.mkpath(QStringLiteral("scalable/apps")) || !svg.open(QIODevice::WriteOnly) ||
        svg.write(vellicor::ApplicationIconSvg()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svgFile));
        return 1;
    }
    return 0;
}
