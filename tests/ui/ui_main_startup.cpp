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

#include "About.h"
#include "IconLibrary.h"
#include "Pictures.h"
#include "SdimainWidgets.h"
#include "Splash.h"
#include "VersionInfo.h"
#include "ui_main_fixture.h"

using namespace main_test;

namespace {

// Packs the icons of the given indices into a library file of its own, as the build does.
QString MakeLibrary(const Fixture& f, const std::vector<int>& indices) {
    const QDir folder(QString::fromStdString(f.Folder()));
    QString qrc = "<RCC><qresource prefix=\"/\">";
    for (int index : indices) {
        folder.mkpath(QString("icons/%1").arg(index));
        const QString name = QString("icons/%1/16.png").arg(index);
        vellicor::DrawServiceIcon(index, 16).save(folder.filePath(name));
        qrc += "<file>" + name + "</file>";
    }
    qrc += "</qresource></RCC>";
    WriteBytes(f.Path("short.qrc"), qrc.toStdString());
    folder.mkpath("lib");
    const QString library = folder.filePath("lib/Icon32.rcc");
    QProcess::execute(VELLICOR_RCC, {"--binary", "-o", library, folder.filePath("short.qrc")});
    return library;
}

// Records every window shown and hidden, by objectName, in order.
class ShownWindows : public QObject {
public:
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    QStringList events;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
            events << (event->type() == QEvent::Show ? "show " : "hide ") + widget->objectName();
        return false;
    }
};

} // namespace

class MainStartupTest : public QObject {
    Q_OBJECT
private slots:
    void startUpShowsTheSplashForTheWaitThenTheWindow() {
        Fixture f(false);
        ShownWindows shown;
        QElapsedTimer clock;
        clock.start();
        StartProgram(150);  // the program waits 2000 ms; the wait is the caller's to choose
        // The wait runs in the message loop: the splash is up and painted, the window not made yet.
        QVERIFY(SplashScreen);
        QVERIFY(SplashScreen->isVisible());
        QVERIFY(!SDIAppForm);
        QVERIFY(!CommandForm);
        QVERIFY(!SectionForm);
        const QPointer<TSplashScreen> splash = SplashScreen;
        QTRY_VERIFY(SDIAppForm);
        QVERIFY(clock.elapsed() >= 150);
        QVERIFY(!SplashScreen);
        QVERIFY(splash.isNull());  // freed, not only hidden
        QCOMPARE(shown.events, (QStringList{"show SplashScreen", "hide SplashScreen", "show SDIAppForm"}));
        QVERIFY(SDIAppForm->isVisible());
        QVERIFY(CommandForm);
        QVERIFY(SectionForm);
        QVERIFY(!CommandForm->isVisible());
        QVERIFY(!SectionForm->isVisible());
        QCOMPARE(QApplication::applicationName(), QString("Vellicor"));
        QCOMPARE(SDIAppForm->windowTitle(), QString("New.cnf[*] - Vellicor - Beta-Version " VELLICOR_VERSION));
        QVERIFY(!SDIAppForm->isWindowModified());
        // The window owns its dialogs: they go with it.
        QCOMPARE(CommandForm->parent(), static_cast<QObject*>(SDIAppForm));
        QCOMPARE(SectionForm->parent(), static_cast<QObject*>(SDIAppForm));
        delete SDIAppForm;
        QVERIFY(!SDIAppForm);
        QVERIFY(!CommandForm);
        QVERIFY(!SectionForm);
    }

    void aZeroWaitMakesTheWindowOnTheFirstPassOfTheLoop() {
        Fixture f(false);
        ShownWindows shown;
        StartProgram(0);
        QVERIFY(!SDIAppForm);
        QTRY_VERIFY(SDIAppForm);
        QVERIFY(!SplashScreen);
        QCOMPARE(shown.events, (QStringList{"show SplashScreen", "hide SplashScreen", "show SDIAppForm"}));
        QVERIFY(CommandForm && SectionForm);
        delete SDIAppForm;
        QVERIFY(!CommandForm && !SectionForm);
    }

    void designStateOfTheWindow() {
        Fixture f;
        TSDIAppForm* form = f.form.get();
        QCOMPARE(Control<QTabWidget>(form, "PageControl1")->count(), 5);
        const char* captions[] = {"Global-Config", "Services-Config", "User-Config", "Printer-Cap", "Log-File"};
        for (int i = 0; i < 5; ++i) QCOMPARE(Control<QTabWidget>(form, "PageControl1")->tabText(i), QString(captions[i]));
        QVERIFY(!Control<QTabWidget>(form, "PageControl1")->isTabEnabled(2));
        QVERIFY(!Control<QTabWidget>(form, "PageControl1")->isTabEnabled(3));
        QVERIFY(!Control<QTabWidget>(form, "PageControl1")->isTabVisible(4));
        QVERIFY(Control<QToolButton>(form, "PrintBtn")->isHidden());
        QVERIFY(!Control<QAction>(form, "Print1")->isVisible());
        QVERIFY(!Control<QAction>(form, "SetupPage")->isVisible());
        QVERIFY(!Control<QAction>(form, "N2")->isVisible());
        QVERIFY(Control<QTabWidget>(form, "PageControl2")->isHidden());
        QVERIFY(!Control<QTabWidget>(form, "PageControl2")->isEnabled());
        QVERIFY(Control<QAction>(form, "VisuelleConfiguration")->isChecked());
        QVERIFY(!Control<QAction>(form, "RohKonfiguration")->isChecked());
        QCOMPARE(Control<QAction>(form, "ExitItem")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
        QCOMPARE(Control<QToolButton>(form, "SpeedButton8")->toolTip(), QString("Create"));
        QCOMPARE(Control<QLabel>(form, "Image1")->pixmap().deviceIndependentSize().toSize(), QSize(192, 16));
        QVERIFY(Control<QLabel>(form, "Image1")->isHidden());
        const QStringList menus = {"&File", "&Edit", "&View", "&Help"};
        QStringList shown;
        for (QAction* menu : form->menuBar()->actions()) shown << menu->text();
        QCOMPARE(shown, menus);
        QCOMPARE(form->objectName(), QString("SDIAppForm"));
        QVERIFY(form->findChild<QLineEdit*>("MaskEdit1"));
    }

    void viewButtonsGetTheirCellOfTheStrip() {
        Fixture f;
        TSDIAppForm* form = f.form.get();
        // A missing button is a fault of the window's construction: Control fails the test.
        const QPixmap picture = Control<QLabel>(form, "Image1")->pixmap();
        const QImage strip = picture.toImage();
        const qreal ratio = picture.devicePixelRatio();
        QToolButton* buttons[] = {Control<QToolButton>(form, "BtnBigIcon"), Control<QToolButton>(form, "BtnSmallIcon"),
                                  Control<QToolButton>(form, "BtnList"), Control<QToolButton>(form, "BtnDetail")};
        for (int cell = 0; cell < 4; ++cell) {
            const QImage glyph = buttons[cell]->icon().pixmap(QSize(16, 16), ratio).toImage();
            const QImage expected = strip.copy(QRect(int(cell * 16 * ratio), 0, int(16 * ratio), int(16 * ratio)));
            QCOMPARE(glyph.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
        }
        QVERIFY(buttons[0]->icon().pixmap(16, 16).toImage() != buttons[1]->icon().pixmap(16, 16).toImage());
    }

    void withoutVersionBlockTheDesignCaptionStays() {
        const ScopeGuard restore([] { vellicor::SetOwnVersionBlockPresent(true); });
        vellicor::SetOwnVersionBlockPresent(false);
        Fixture f;
        QCOMPARE(f.form->windowTitle(), QString("Vellicor - Version"));
        TAboutBox about;
        QCOMPARE(Control<QLabel>(&about, "ProductName")->text(), QString("Product Name"));
        QCOMPARE(Control<QLabel>(&about, "Version")->text(), QString("Version"));
        TSplashScreen splash;
        QCOMPARE(Control<QLabel>(&splash, "Label11")->text(), QString("Version"));
        QVERIFY(f.asked.empty());
    }

    void versionBlockQueries() {
        const QString self = QCoreApplication::applicationFilePath();
        const uint32_t size = vellicor::GetFileVersionInfoSize(self);
        QVERIFY(size > 0);
        QCOMPARE(vellicor::GetFileVersionInfoSize(self + ".other"), uint32_t(0));
        std::vector<char> block(size);
        QVERIFY(!vellicor::GetFileVersionInfo(self, size - 1, block.data()));
        QVERIFY(vellicor::GetFileVersionInfo(self, size, block.data()));
        const char* text = nullptr;
        uint32_t length = 0;
        QVERIFY(vellicor::VerQueryValue(block.data(), "\\StringFileInfo\\040904E4\\ProductName", &text, &length));
        QCOMPARE(QByteArray(text, length), QByteArray("Vellicor"));
        QVERIFY(!vellicor::VerQueryValue(block.data(), "\\StringFileInfo\\040704B0\\ProductName", &text, &length));
        QCOMPARE(vellicor::VersionValue(block.data(), "\\StringFileInfo\\040904E4\\CompanyName").count('&'), 1);
    }

    void iconLibrary() {
        Fixture f(false);
        const ScopeGuard restore([] { vellicor::SetIconLibraryFolder(QString()); });
        // Absent beside the executable: no icons, no message.
        vellicor::SetIconLibraryFolder(QString::fromStdString(f.Folder()));
        {
            TSDIAppForm form;
            QCOMPARE(form.ImageList1.size(), 0);
            QCOMPARE(form.ImageList2.size(), 0);
        }
        // The library the build makes holds the five icons.
        QDir().mkpath(QString::fromStdString(f.Path("full")));
        QFile::copy(VELLICOR_ICON_LIBRARY, QString::fromStdString(f.Path("full/Icon32.rcc")));
        vellicor::SetIconLibraryFolder(QString::fromStdString(f.Path("full")));
        {
            TSDIAppForm form;
            QCOMPARE(form.ImageList1.size(), 5);
            QCOMPARE(form.ImageList2.size(), 5);
            QVERIFY(!form.ImageList1[4].pixmap(32, 32).isNull());
            QVERIFY(form.ImageList1[2].pixmap(16, 16).toImage() != form.ImageList1[3].pixmap(16, 16).toImage());
        }
        // A short library: the missing index is skipped and the later icons move up.
        const QString library = MakeLibrary(f, {0, 1, 3});
        vellicor::SetIconLibraryFolder(QFileInfo(library).path());
        {
            TSDIAppForm form;
            QCOMPARE(form.ImageList1.size(), 3);
            QCOMPARE(form.ImageList1[2].pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
                     vellicor::DrawServiceIcon(3, 16).convertToFormat(QImage::Format_ARGB32));
        }
        // A damaged file gives none.
        WriteBytes(library.toStdString(), "not a resource file");
        {
            TSDIAppForm form;
            QCOMPARE(form.ImageList1.size(), 0);
        }
        QVERIFY(f.asked.empty());
    }

    void clickOnTheBarePanelRunsNew() {
        Fixture f;
        f.form->show();
        f.Control<QLineEdit>("Edit1")->setText("typed");
        f.answers = {vellicor::MsgResult::Discard, vellicor::MsgResult::Discard};
        auto* panel = f.Control<TSpeedPanel>("SpeedPanel");
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(panel->width() - 5, 15));
        // The new document's workgroup is the server's default (the installed Samba's once a start-up read it).
        QCOMPARE(f.Control<QLineEdit>("Edit1")->text(), QString::fromLocal8Bit(vellicor::Globals.Workgroup.value_or("")));
        QVERIFY(!f.form->CurrentDocument().Modified());
        f.Control<QLineEdit>("Edit1")->setText("typed");
        QTest::mouseClick(f.Control<QToolButton>("OpenBtn"), Qt::LeftButton);  // a button runs its own command only
        QCOMPARE(f.Control<QLineEdit>("Edit1")->text(), QString("typed"));
        QCOMPARE(f.fileAsked.size(), size_t(1));
    }

    void altXCloses() {
        Fixture f;
        f.form->show();
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        QTest::keyClick(f.form.get(), Qt::Key_X, Qt::AltModifier);
        QVERIFY(!f.form->isVisible());
        f.form->show();
        f.Control<QToolButton>("ExitBtn")->click();
        QVERIFY(!f.form->isVisible());
    }

    void printShowsOnlyTheSorryBox() {
        Fixture f;
        f.printAnswer = false;
        f.Control<QAction>("Print1")->trigger();
        QCOMPARE(f.printAsked, 1);
        QVERIFY(f.asked.empty());
        f.printAnswer = true;
        f.Control<QToolButton>("PrintBtn")->click();
        QCOMPARE(f.printAsked, 2);
        QCOMPARE(f.asked.size(), size_t(1));
        QCOMPARE(f.asked[0].caption, QString("Sorry"));
        QCOMPARE(f.asked[0].text, QString("This function isn't implemented yet!"));
        QCOMPARE(f.asked[0].icon, vellicor::MsgIcon::Information);
        f.Control<QAction>("SetupPage")->trigger();
        QCOMPARE(f.setupAsked, 1);
        QCOMPARE(f.asked.size(), size_t(1));
    }

    void aboutBoxShowsTheVersionBlock() {
        Fixture f;
        bool seen = false;
        WhenModal([&](QWidget* dialog) {
            auto* about = qobject_cast<TAboutBox*>(dialog);
            QVERIFY(about);
            seen = true;
            QCOMPARE(about->windowTitle(), QString("Info"));
            QCOMPARE(Control<QLabel>(about, "ProductName")->text(), QString("Vellicor"));
            QCOMPARE(Control<QLabel>(about, "Version")->text(), QString("Beta-Version " VELLICOR_VERSION));
            QCOMPARE(Control<QLabel>(about, "Comments")->text(), QString("Vellicor Software & Services"));
            QVERIFY(Control<QPushButton>(about, "OKButton")->isDefault());
            QTest::keyClick(about, Qt::Key_Return);  // the default button closes it
        });
        f.Control<QAction>("About1")->trigger();
        QVERIFY(seen);
        QVERIFY(!QApplication::activeModalWidget());
        TAboutBox about;
        about.show();
        Control<QPushButton>(&about, "OKButton")->click();
        QCOMPARE(about.result(), 1);
    }

    void splashShowsReleaseAndMaker() {
        Fixture f(false);
        TSplashScreen splash;
        QCOMPARE(Control<QLabel>(&splash, "Label11")->text(), QString("Beta-Version " VELLICOR_VERSION));
        QCOMPARE(Control<QLabel>(&splash, "Label5")->text(), QString("Vellicor Software & Services"));
        QCOMPARE(Control<QLabel>(&splash, "Label13")->text(), QString("for test purpose only"));
        QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(splash.size(), QSize(433, 235));
    }
};

QTEST_MAIN(MainStartupTest)
#include "ui_main_startup.moc"
