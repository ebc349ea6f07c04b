// Start-up, the window's design state, the version block, the icon library, the toolbar panel,
// Exit, Print and Printer setup, the about box and the splash screen.
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "AboutDialog.h"
#include "IconLibrary.h"
#include "Pictures.h"
#include "ToolbarPanel.h"
#include "ProductVersion.h"
#include "SplashScreen.h"
#include "ui_main_fixture.h"

using namespace main_test;

namespace {

// Packs the icons of the given indices into a library file of its own, as the build does.
QString MakeLibrary(const Fixture& f, const std::vector<int>& indices) {
    // Everything is written below the test's own folder. The .qrc lists its files relative to
    // itself, so it has to lie beside the icons folder.
    const QDir folder(QString::fromStdString(f.Folder()));
    QString qrc = "<RCC><qresource prefix=\"/\">";
    for (int index : indices) {
        // Saving an image does not create missing folders, so the folder for each index is made
        // first.
        folder.mkpath(QString("icons/%1").arg(index));
        // One relative name serves twice: index 3 gives icons/3/16.png both as the file to draw
        // and, under the prefix "/", as its path in the library.
        const QString name = QString("icons/%1/16.png").arg(index);
        vellicor::DrawServiceIcon(index, 16).save(folder.filePath(name));
        qrc += "<file>" + name + "</file>";
    }
    qrc += "</qresource></RCC>";
    WriteBytes(f.Path("short.qrc"), qrc.toStdString());
    // The file name stays Icon32.rcc and only the folder varies, because SetIconLibraryFolder is
    // given a folder and not a file.
    folder.mkpath("lib");
    const QString library = folder.filePath("lib/Icon32.rcc");
    // execute waits until rcc has ended, so a caller can point a window at the library as soon as
    // the path is returned.
    QProcess::execute(VELLICOR_RCC, {"--binary", "-o", library, folder.filePath("short.qrc")});
    return library;
}

// Records every window shown and hidden, by objectName, in order.
class ShownWindows : public QObject {
public:
    // A filter on the application object sees the events of all widgets, so windows the test has
    // no pointer to yet are recorded too. It has to be in place before the first window is shown.
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    QStringList events;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Child widgets get Show and Hide events as well; isWindow() keeps them out, so the list
        // holds top-level windows only.
        if (widget && widget->isWindow() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
            events << (event->type() == QEvent::Show ? "show " : "hide ") + widget->objectName();
        // Returning false lets the event go on to its widget; true would swallow it and change the
        // start-up being watched.
        return false;
    }
};

} // namespace

// Each private slot is one test with a fixture of its own. A plain Fixture supplies a main window
// in its form member; the tests that pass false create the windows they need themselves.
class MainStartupTest : public QObject {
    Q_OBJECT
private slots:
    void startUpShowsTheSplashForTheWaitThenTheWindow() {
        Fixture f(false);
        // The recorder comes before StartProgram because the splash is already visible when that
        // call returns.
        ShownWindows shown;
        QElapsedTimer clock;
        // Started ahead of the program, so the time measured covers the whole wait and cannot come
        // out shorter than it.
        clock.start();
        StartProgram(150);  // the program waits 2000 ms; the wait is the caller's to choose
        // The wait runs in the message loop: the splash is up and painted, the window not made yet.
        QVERIFY(StartupSplash);
        QVERIFY(StartupSplash->isVisible());
        QVERIFY(!TheMainWindow);
        QVERIFY(!CommandComposer);
        QVERIFY(!SectionEditor);
        // A guarded pointer of the test's own becomes null only when the splash object is
        // destroyed, whereas StartupSplash could merely have been reset.
        const QPointer<SplashScreen> splash = StartupSplash;
        // Runs the message loop until the window exists, or fails when the macro's time is up.
        // Without the loop the wait would never end.
        QTRY_VERIFY(TheMainWindow);
        // Only a lower bound is checked, since a busy machine may take longer than 150 ms.
        QVERIFY(clock.elapsed() >= 150);
        QVERIFY(!StartupSplash);
        QVERIFY(splash.isNull());  // freed, not only hidden
        // The exact list proves the order, with the splash gone before the window appears, and
        // also that neither dialog was shown even for a moment.
        QCOMPARE(shown.events, (QStringList{"show SplashScreen", "hide SplashScreen", "show MainWindow"}));
        QVERIFY(TheMainWindow->isVisible());
        QVERIFY(CommandComposer);
        QVERIFY(SectionEditor);
        QVERIFY(!CommandComposer->isVisible());
        QVERIFY(!SectionEditor->isVisible());
        QCOMPARE(QApplication::applicationName(), QString("Vellicor"));
        // "[*]" is Qt's placeholder for the modified mark. windowTitle() returns it as written;
        // the user sees an asterisk there only while the window is modified.
        QCOMPARE(TheMainWindow->windowTitle(), QString("New.cnf[*] - Vellicor - Beta-Version " VELLICOR_VERSION));
        QVERIFY(!TheMainWindow->isWindowModified());
        // The window owns its dialogs: they go with it.
        QCOMPARE(CommandComposer->parent(), static_cast<QObject*>(TheMainWindow));
        QCOMPARE(SectionEditor->parent(), static_cast<QObject*>(TheMainWindow));
        // Deleting the window must also clear the global pointers, or a later start in the same
        // process would find stale ones.
        delete TheMainWindow;
        QVERIFY(!TheMainWindow);
        QVERIFY(!CommandComposer);
        QVERIFY(!SectionEditor);
    }

    void aZeroWaitMakesTheWindowOnTheFirstPassOfTheLoop() {
        Fixture f(false);
        ShownWindows shown;
        StartProgram(0);
        // Even with a wait of 0 the window is not made inside StartProgram; it takes a pass of the
        // message loop, which QTRY_VERIFY then provides.
        QVERIFY(!TheMainWindow);
        QTRY_VERIFY(TheMainWindow);
        QVERIFY(!StartupSplash);
        QCOMPARE(shown.events, (QStringList{"show SplashScreen", "hide SplashScreen", "show MainWindow"}));
        QVERIFY(CommandComposer && SectionEditor);
        delete TheMainWindow;
        QVERIFY(!CommandComposer && !SectionEditor);
    }

    void designStateOfTheWindow() {
        Fixture f;
        MainWindow* form = f.form.get();
        // count() includes hidden tabs, so the log page counts here although it is not visible.
        QCOMPARE(Control<QTabWidget>(form, "visualPages")->count(), 5);
        const char* captions[] = {"Global-Config", "Services-Config", "User-Config", "Printer-Cap", "Log-File"};
        for (int i = 0; i < 5; ++i) QCOMPARE(Control<QTabWidget>(form, "visualPages")->tabText(i), QString(captions[i]));
        // Tabs 2 and 3 can be seen but not chosen, while tab 4 is not shown at all; the indices
        // follow the order of the captions above.
        QVERIFY(!Control<QTabWidget>(form, "visualPages")->isTabEnabled(2));
        QVERIFY(!Control<QTabWidget>(form, "visualPages")->isTabEnabled(3));
        QVERIFY(!Control<QTabWidget>(form, "visualPages")->isTabVisible(4));
        // isHidden() is true only for a widget hidden in its own right. isVisible() would also be
        // false merely because the window is not on screen.
        QVERIFY(Control<QToolButton>(form, "printButton")->isHidden());
        QVERIFY(!Control<QAction>(form, "printAction")->isVisible());
        QVERIFY(!Control<QAction>(form, "printerSetupAction")->isVisible());
        QVERIFY(!Control<QAction>(form, "exitSeparator")->isVisible());
        QVERIFY(Control<QTabWidget>(form, "rawPages")->isHidden());
        QVERIFY(!Control<QTabWidget>(form, "rawPages")->isEnabled());
        QVERIFY(Control<QAction>(form, "visualViewAction")->isChecked());
        QVERIFY(!Control<QAction>(form, "rawViewAction")->isChecked());
        QCOMPARE(Control<QAction>(form, "exitAction")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
        QCOMPARE(Control<QToolButton>(form, "newButton")->toolTip(), QString("Create"));
        // Measured in device-independent pixels, so the result is the same on a scaled display.
        // 192 by 16 makes twelve cells of 16, of which the view buttons use the first four.
        QCOMPARE(Control<QLabel>(form, "viewButtonStrip")->pixmap().deviceIndependentSize().toSize(), QSize(192, 16));
        QVERIFY(Control<QLabel>(form, "viewButtonStrip")->isHidden());
        const QStringList menus = {"&File", "&Edit", "&View", "&Help"};
        QStringList shown;
        for (QAction* menu : form->menuBar()->actions()) shown << menu->text();
        // Comparing the whole list catches an extra, missing or reordered menu, not just a wrong
        // caption.
        QCOMPARE(shown, menus);
        QCOMPARE(form->objectName(), QString("MainWindow"));
        QVERIFY(form->findChild<QLineEdit*>("interfacesAddress"));
    }

    void viewButtonsGetTheirCellOfTheStrip() {
        Fixture f;
        MainWindow* form = f.form.get();
        // A missing button is a fault of the window's construction: Control fails the test.
        const QPixmap picture = Control<QLabel>(form, "viewButtonStrip")->pixmap();
        const QImage strip = picture.toImage();
        // The strip's image is in device pixels, so each cell's position and size are scaled by
        // this ratio. At a ratio of 2, cell 3 starts at x = 96 and is 32 pixels wide.
        const qreal ratio = picture.devicePixelRatio();
        QToolButton* buttons[] = {Control<QToolButton>(form, "bigIconsButton"), Control<QToolButton>(form, "smallIconsButton"),
                                  Control<QToolButton>(form, "listButton"), Control<QToolButton>(form, "detailsButton")};
        for (int cell = 0; cell < 4; ++cell) {
            const QImage glyph = buttons[cell]->icon().pixmap(QSize(16, 16), ratio).toImage();
            const QImage expected = strip.copy(QRect(int(cell * 16 * ratio), 0, int(16 * ratio), int(16 * ratio)));
            // Both sides are brought to one format, because images with the same picture may
            // compare unequal when their formats differ.
            QCOMPARE(glyph.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
        }
        // Guards the loop above, which would also pass if all cells of the strip were alike.
        QVERIFY(buttons[0]->icon().pixmap(16, 16).toImage() != buttons[1]->icon().pixmap(16, 16).toImage());
    }

    void iconLibrary() {
        Fixture f(false);
        // The folder is a setting shared by the whole process. The guard resets it even when a
        // failed check returns early, so later tests do not inherit it.
        const ScopeGuard restore([] { vellicor::SetIconLibraryFolder(QString()); });
        // Absent beside the executable: no icons, no message.
        vellicor::SetIconLibraryFolder(QString::fromStdString(f.Folder()));
        {
            // Each case builds a new window after the folder is set, since the icon lists are
            // examined as construction left them.
            MainWindow form;
            QCOMPARE(form.smallServiceIcons.size(), 0);
            QCOMPARE(form.largeServiceIcons.size(), 0);
        }
        // The library the build makes holds the five icons.
        QDir().mkpath(QString::fromStdString(f.Path("full")));
        // QFile::copy needs an existing folder, hence the mkpath before it.
        QFile::copy(VELLICOR_ICON_LIBRARY, QString::fromStdString(f.Path("full/Icon32.rcc")));
        vellicor::SetIconLibraryFolder(QString::fromStdString(f.Path("full")));
        {
            MainWindow form;
            QCOMPARE(form.smallServiceIcons.size(), 5);
            QCOMPARE(form.largeServiceIcons.size(), 5);
            QVERIFY(!form.smallServiceIcons[4].pixmap(32, 32).isNull());
            // Two different indices must give different pictures; a count of five alone would not
            // show that.
            QVERIFY(form.smallServiceIcons[2].pixmap(16, 16).toImage() != form.smallServiceIcons[3].pixmap(16, 16).toImage());
        }
        // A short library: the missing index is skipped and the later icons move up.
        const QString library = MakeLibrary(f, {0, 1, 3});
        vellicor::SetIconLibraryFolder(QFileInfo(library).path());
        {
            MainWindow form;
            QCOMPARE(form.smallServiceIcons.size(), 3);
            // Position 2 must hold the picture drawn for index 3, which shows that a position in
            // the list is not always the icon's index.
            QCOMPARE(form.smallServiceIcons[2].pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
                     vellicor::DrawServiceIcon(3, 16).convertToFormat(QImage::Format_ARGB32));
        }
        // A damaged file gives none.
        WriteBytes(library.toStdString(), "not a resource file");
        {
            MainWindow form;
            QCOMPARE(form.smallServiceIcons.size(), 0);
        }
        // Covers all four cases: an absent, short or damaged library is passed over without a
        // question or message.
        QVERIFY(f.asked.empty());
    }

    void clickOnTheBarePanelRunsNew() {
        Fixture f;
        f.form->show();
        f.Control<QLineEdit>("workgroup")->setText("typed");
        // One answer for each time the typed text would be lost: the first for New by way of the
        // panel, the second for Open by way of its button.
        f.answers = {vellicor::MsgResult::Discard, vellicor::MsgResult::Discard};
        auto* panel = f.Control<ToolbarPanel>("toolbarPanel");
        // Five pixels in from the right edge is bare panel, clear of the buttons.
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(panel->width() - 5, 15));
        // The new document's workgroup is the server's default (the installed Samba's once a start-up read it).
        QCOMPARE(f.Control<QLineEdit>("workgroup")->text(), QString::fromLocal8Bit(f.form->CurrentDocument().Settings().Globals.Workgroup.value_or("")));
        QVERIFY(!f.form->CurrentDocument().Modified());
        f.Control<QLineEdit>("workgroup")->setText("typed");
        QTest::mouseClick(f.Control<QToolButton>("openButton"), Qt::LeftButton);  // a button runs its own command only
        // Had the click also reached the panel, New would have replaced the typed text.
        QCOMPARE(f.Control<QLineEdit>("workgroup")->text(), QString("typed"));
        QCOMPARE(f.fileAsked.size(), size_t(1));
    }

    // A toolbar button is a view of its menu's action: a click runs the action once, and the button
    // is enabled and shown exactly as the action is.
    void toolbarButtonsFollowTheirActions() {
        Fixture f;
        const std::pair<const char*, const char*> pairs[] = {{"newButton", "newAction"}, {"openButton", "openAction"},
                                                             {"saveButton", "saveAction"}, {"exitButton", "exitAction"},
                                                             {"printButton", "printAction"}};
        for (const auto& [buttonName, actionName] : pairs) {
            auto* button = f.Control<QToolButton>(buttonName);
            auto* action = f.Control<QAction>(actionName);
            // isVisibleTo() asks whether the button would show if the window did, so the window
            // need not be on screen.
            QCOMPARE(button->isVisibleTo(f.form.get()), action->isVisible());
            const bool shown = action->isVisible();
            // printAction starts out hidden. Every action is shown first so that enabling is
            // tested from the same state, and its own visibility is put back at the end of the
            // round.
            action->setVisible(true);
            QCOMPARE(button->isEnabled(), action->isEnabled());
            action->setEnabled(false);
            // The button's name goes into the failure message, as the loop alone would not tell
            // which pair failed.
            QVERIFY2(!button->isEnabled(), buttonName);
            action->setEnabled(true);
            QVERIFY2(button->isEnabled(), buttonName);
            action->setVisible(false);
            QVERIFY2(!button->isVisibleTo(f.form.get()), buttonName);
            action->setVisible(shown);
        }
        // A click reaches the action: Open asks for a file, once.
        f.Control<QToolButton>("openButton")->click();
        QCOMPARE(f.fileAsked.size(), size_t(1));
    }

    void altXCloses() {
        Fixture f;
        f.form->show();
        // Shortcuts work only in the active window, so the key must wait for activation.
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        QTest::keyClick(f.form.get(), Qt::Key_X, Qt::AltModifier);
        QVERIFY(!f.form->isVisible());
        // Closing only hides the window here; the fixture still holds it, so it can be shown again
        // to try the button.
        f.form->show();
        f.Control<QToolButton>("exitButton")->click();
        QVERIFY(!f.form->isVisible());
    }

    void printShowsOnlyTheSorryBox() {
        Fixture f;
        // With the print dialog answered false the command ends there: the dialog was asked for
        // once and no box follows.
        f.printAnswer = false;
        f.Control<QAction>("printAction")->trigger();
        QCOMPARE(f.printAsked, 1);
        QVERIFY(f.asked.empty());
        f.printAnswer = true;
        f.Control<QAction>("rawViewAction")->trigger();  // where the toolbar offers printing
        f.Control<QToolButton>("printButton")->click();
        QCOMPARE(f.printAsked, 2);
        // Two print requests but a single box, so the box belongs to the accepted one.
        QCOMPARE(f.asked.size(), size_t(1));
        QCOMPARE(f.asked[0].caption, QString("Sorry"));
        QCOMPARE(f.asked[0].text, QString("This function isn't implemented yet!"));
        QCOMPARE(f.asked[0].icon, vellicor::MsgIcon::Information);
        f.Control<QAction>("printerSetupAction")->trigger();
        QCOMPARE(f.setupAsked, 1);
        // The count stays at 1: printer setup opens its own dialog and adds no box.
        QCOMPARE(f.asked.size(), size_t(1));
    }

    void aboutBoxShowsTheBuildsVersion() {
        Fixture f;
        bool seen = false;
        // Has to be arranged before the action is triggered, because the modal box holds up
        // trigger() until it is closed.
        WhenModal([&](QWidget* dialog) {
            auto* about = qobject_cast<AboutDialog*>(dialog);
            // A failed check inside the lambda returns from the lambda only, so the flag is set
            // after it and tested outside.
            QVERIFY(about);
            seen = true;
            QCOMPARE(about->windowTitle(), QString("Info"));
            QCOMPARE(Control<QLabel>(about, "productName")->text(), QString("Vellicor"));
            QCOMPARE(Control<QLabel>(about, "version")->text(), QString::fromUtf8(vellicor::ProductVersion));
            QCOMPARE(Control<QLabel>(about, "company")->text(), QString("Vellicor Software & Services"));
            QVERIFY(Control<QPushButton>(about, "okButton")->isDefault());
            QTest::keyClick(about, Qt::Key_Return);  // the default button closes it
        });
        f.Control<QAction>("aboutAction")->trigger();
        // Without this the test would pass if no box had ever opened.
        QVERIFY(seen);
        QVERIFY(!QApplication::activeModalWidget());
        // A second box, shown without being modal, lets the test press OK directly and read the
        // result afterwards.
        AboutDialog about;
        about.show();
        Control<QPushButton>(&about, "okButton")->click();
        // 1 is QDialog::Accepted, so OK accepts the box and does not merely close it.
        QCOMPARE(about.result(), 1);
    }

    void splashShowsReleaseAndMaker() {
        Fixture f(false);
        // Made directly, without StartProgram, so no timer or main window is involved.
        SplashScreen splash;
        QCOMPARE(Control<QLabel>(&splash, "version")->text(), QString::fromUtf8(vellicor::ProductVersion));
        QCOMPARE(Control<QLabel>(&splash, "company")->text(), QString("Vellicor Software & Services"));
        QCOMPARE(Control<QLabel>(&splash, "purpose")->text(), QString("for test purpose only"));
        QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(splash.size(), QSize(433, 235));
    }
};

// The Q_OBJECT class is declared in a .cpp file, so the code moc generates for it has to be
// included after the class, as the last line does.
VELLICOR_UI_TEST(MainStartupTest)
#include "ui_main_startup.moc"
