// Build tool: draws the five service icons at several sizes and writes them, with the resource
// list that packs them into the icon library, into the folder given.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>
#include <cstdio>

#include "Pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    QGuiApplication application(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QFile list(out.filePath("Icon32.qrc"));
    if (!out.mkpath(".") || !list.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write into %s\n", argv[1]);
        return 1;
    }
    QTextStream qrc(&list);
    qrc << "<RCC>\n  <qresource prefix=\"/\">\n";
    for (int index = 0; index < vellicor::kServiceIconCount; ++index) {
        for (int size : {16, 24, 32, 48, 64}) {
            const QString name = QStringLiteral("icons/%1/%2.png").arg(index).arg(size, 2, 10, QChar('0'));
            out.mkpath(QStringLiteral("icons/%1").arg(index));
            if (!vellicor::DrawServiceIcon(index, size).save(out.filePath(name), "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
                return 1;
            }
            qrc << "    <file>" << name << "</file>\n";
        }
    }
    qrc << "  </qresource>\n</RCC>\n";
    return 0;
}
