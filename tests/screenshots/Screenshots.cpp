// Draws the main window, the section editor and the command composer offscreen into PNG files, in a
// dark palette and at the scale QT_SCALE_FACTOR sets: how the program looks on a dark desktop and a
// high-density screen. Arguments: the configuration to open, the output folder, a name prefix, and
// "dark" or "light" (the style's own palette).
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPalette>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

#include "CommandComposerDialog.h"
#include "DesktopIdentity.h"
#include "IconLibrary.h"
#include "Model.h"
#include "MainWindow.h"
#include "SectionEditorDialog.h"
#include "WorkingCopy.h"

namespace {

// A dark palette as dark desktop themes set it.
QPalette DarkPalette() {
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230), disabled(127, 127, 127);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, QColor(90, 160, 240));
    p.setColor(QPalette::Highlight, QColor(42, 110, 190));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, disabled);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

bool Save(QWidget* widget, const QString& folder, const QString& name) {
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    const bool saved = widget->grab().save(file, "PNG");
    std::printf("%s\n", qPrintable(saved ? file : QStringLiteral("cannot write ") + file));
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 5 || (qstrcmp(argv[4], "dark") != 0 && qstrcmp(argv[4], "light") != 0)) {
        std::fprintf(stderr, "usage: %s SMB_CONF OUTPUT_FOLDER PREFIX dark|light\n", argv[0]);
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]), folder = QString::fromLocal8Bit(argv[2]),
                  prefix = QString::fromLocal8Bit(argv[3]);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (qstrcmp(argv[4], "dark") == 0) QApplication::setPalette(DarkPalette());
    vellicor::IntroduceToDesktop();
    vellicor::SetIconLibraryFolder(QFileInfo(QStringLiteral(VELLICOR_ICON_LIBRARY)).path());
    const QString work = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    vellicor::SetWorkFolders(work.toStdString(), work.toStdString());

    MainWindow form;
    TheMainWindow = &form;
    form.resize(form.size());
    form.show();
    form.OpenPath(file);
    bool saved = true;
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("visualPages"));
    pages->setCurrentIndex(0);
    QApplication::processEvents();
    saved &= Save(&form, folder, prefix + QStringLiteral("-global"));
    pages->setCurrentIndex(1);
    QApplication::processEvents();
    saved &= Save(&form, folder, prefix + QStringLiteral("-services"));

    SectionEditorDialog editor(&form);
    form.CurrentDocument().LoadService("data");
    editor.ShowService(form.CurrentDocument().Settings().CurrentService, form.CurrentDocument().Settings());
    editor.show();
    QApplication::processEvents();
    saved &= Save(&editor, folder, prefix + QStringLiteral("-editor"));
    editor.hide();

    CommandComposerDialog composer(&form);
    composer.show();
    QApplication::processEvents();
    saved &= Save(&composer, folder, prefix + QStringLiteral("-composer"));
    composer.hide();
    TheMainWindow = nullptr;
    return saved ? 0 : 1;
}
