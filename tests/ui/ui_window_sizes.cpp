// Every window fits a small screen: 1366 x 768 at 100%, and 1920 x 1080 at 200%, which leaves
// 960 x 540 of the program's own pixels. Where a window's content needs more, it scrolls.
#include <QApplication>
#include <QGuiApplication>
#include <QDialog>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include "AdvancedGlobalsDialog.h"
#include "CommandComposerDialog.h"
#include "ReviewDialog.h"
#include "SectionEditorDialog.h"
#include "ui_main_fixture.h"

using namespace main_test;

namespace {

// The room a window has on a 1920 x 1080 screen at 200%, a title bar and a panel taken off.
constexpr int kRoomWidth = 960, kRoomHeight = 540 - 60;

// Empty when the window can be as small as the room and opens no larger than its screen's free room.
QString Fits(QWidget* window, const char* what) {
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    if (least.width() > kRoomWidth || least.height() > kRoomHeight)
        return QStringLiteral("%1 needs %2 x %3").arg(what).arg(least.width()).arg(least.height());
    const QSize free = QGuiApplication::primaryScreen()->availableGeometry().size();
    if (window->width() > free.width() || window->height() > free.height())
        return QStringLiteral("%1 opens at %2 x %3 on a screen of %4 x %5")
            .arg(what).arg(window->width()).arg(window->height()).arg(free.width()).arg(free.height());
    return {};
}

} // namespace

class WindowSizesTest : public QObject {
    Q_OBJECT
private slots:
    void everyWindowFitsTheSmallestScreen() {
        Fixture f;
        f.OpenText("smb.conf", "[global]\n   workgroup = W\n[data]\n   path = /srv\n");
        QStringList tooBig;
        const auto check = [&](QWidget* window, const char* what) {
            const QString why = Fits(window, what);
            if (!why.isEmpty()) tooBig << why;
        };
        check(f.form.get(), "the main window");
        auto* pages = f.Control<QTabWidget>("visualPages");
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            check(f.form.get(), qPrintable("the main window on page " + pages->tabText(page)));
        }
        SectionEditorDialog editor;
        auto* tabs = ui_test::Control<QTabWidget>(&editor, "tabs");
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            check(&editor, qPrintable("the section editor on " + tabs->tabText(tab)));
        }
        AdvancedGlobalsDialog advanced;
        check(&advanced, "the advanced form");
        CommandComposerDialog composer;
        check(&composer, "the command composer");
        ReviewDialog review(nullptr, "Review", {{"one", "--- a\n+++ b\n"}, {"two", "--- a\n+++ b\n"}});
        check(&review, "the review of two diffs");
        QVERIFY2(tooBig.isEmpty(), qPrintable(tooBig.join("; ")));
    }
};

VELLICOR_UI_TEST(WindowSizesTest)
#include "ui_window_sizes.moc"
