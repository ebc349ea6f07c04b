// The raw view and the log view: the switch, what each text page loads, and how the Edit menu and
// the print controls follow the view and the page.
#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "LogFollower.h"
#include "TextFileView.h"
#include "ui_main_fixture.h"

using namespace main_test;

namespace {

// A snapshot of the controls that depend on view and page. State() fills it from the form, and
// each row of stateTable spells out the expected one. Both use brace lists, so the order of the
// fields matters: {true, true, false} means print controls shown, Edit menu shown, service
// commands off.
struct Controls {
    bool print;     // printButton, printAction, printerSetupAction and exitSeparator alike
    bool editShown;
    // Compared only while the Edit menu is shown. In a raw view row such as {true, false, true}
    // the last value is therefore not checked.
    bool editEnabled;  // the Edit menu's service commands
};

// Reads the controls without needing a shown window. isHidden() tells whether the button itself
// was hidden, whereas isVisible() would be false for any widget of a form that has not been shown,
// and stateTable never shows it.
Controls State(MainWindow* form) {
    const bool print = !Control<QToolButton>(form, "printButton")->isHidden();
    // The four always move together.
    for (const char* name : {"printAction", "printerSetupAction", "exitSeparator"})
        if (Control<QAction>(form, name)->isVisible() != print) return {!print, !print, !print};
    // The Edit menu shows where it serves; its service commands work on the services page alone.
    const QAction* edit = Control<QMenu>(form, "editMenu")->menuAction();
    // newServiceAction stands for all the service commands here.
    const bool services = Control<QAction>(form, "newServiceAction")->isEnabled();
    // The menu's enabled state has to match its visibility, so a menu that is shown but disabled
    // gives false even when newServiceAction is enabled.
    return {print, edit->isVisible(), services && edit->isEnabled() == edit->isVisible()};
}

// Looks the page up by its widget, because a hidden tab keeps its index in a QTabWidget and only
// its visibility flag changes.
bool LogPageShown(const Fixture& f) {
    auto* pages = f.Control<QTabWidget>("visualPages");
    return pages->isTabVisible(pages->indexOf(f.Control<QWidget>("logTab")));
}

// Takes from this thread, while it lives, the rights that let root read any file, so a file without
// read permission cannot be read by the test whoever runs it.
class WithoutReadOverride {
public:
    // Saves the thread's capability sets, then clears two bits in the effective set only. The
    // permitted set stays as it was, which is what lets the destructor raise the bits again. Both
    // capabilities have numbers below 32, so they lie in the first of the two data elements.
    WithoutReadOverride() {
        // When the sets cannot be read, changed_ stays false and the destructor has nothing to put
        // back.
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        // A refused capset is not reported. A test that relies on the guard must probe for itself
        // whether the file can still be read, as unreadableFileShowsTheErrorAndStopsTheSwitch
        // does.
        changed_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutReadOverride() {
        if (changed_) syscall(SYS_capset, &header_, saved_);
    }
    // A copy would restore the saved sets a second time, possibly while the other guard is still
    // meant to hold.
    WithoutReadOverride(const WithoutReadOverride&) = delete;
    WithoutReadOverride& operator=(const WithoutReadOverride&) = delete;

private:
    // Version 3 of the interface passes 64-bit sets as two 32-bit halves, hence the arrays of two.
    // A pid of 0 means the calling thread, so other threads keep their rights.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool changed_ = false;
};

} // namespace

// Qt Test runs each private slot as a test and pairs a slot with the one of the same name ending
// in _data. Each test builds its own Fixture, so no document or view state carries over from one
// to the next.
class MainViewsTest : public QObject {
    Q_OBJECT
private slots:
    // Walks one form through a fixed chain of steps. Each step starts from the state the one
    // before it left, so moving or removing a row changes what the later rows test.
    void stateTable() {
        Fixture f;
        // The log has to exist before the configuration is opened: a name that leads to no file
        // hides the page, and the log steps below need it.
        WriteBytes(f.Path("log.smbd"), "log line\n");
        f.OpenText("smb.conf", "[global]\n   log file = " + f.Path("log.smbd") + "\n");
        MainWindow* form = f.form.get();
        auto* visual = f.Control<QTabWidget>("visualPages");
        auto* raw = f.Control<QTabWidget>("rawPages");
        auto* rawItem = f.Control<QAction>("rawViewAction");
        auto* visualItem = f.Control<QAction>("visualViewAction");
        const int logPage = visual->indexOf(f.Control<QWidget>("logTab"));
        QVERIFY(visual->isTabVisible(logPage));

        // raw is the view expected after act has run. The actions capture the local pointers by
        // reference and run only in the loop below, inside this function.
        struct Step {
            const char* what;
            std::function<void()> act;
            bool raw;
            Controls expected;
        } steps[] = {
            {"start", [] {}, false, {false, true, false}},
            {"services page", [&] { visual->setCurrentWidget(f.Control<QWidget>("servicesTab")); }, false,
             {false, true, true}},
            {"raw view", [&] { rawItem->trigger(); }, true, {true, false, true}},
            {"back on the services page", [&] { visualItem->trigger(); }, false, {false, true, true}},
            {"log page", [&] { visual->setCurrentIndex(logPage); }, false, {true, true, false}},
            {"the ticked visual item keeps the view", [&] { visualItem->trigger(); }, false, {true, true, false}},
            {"raw view from the log page", [&] { rawItem->trigger(); }, true, {true, false, false}},
            {"the ticked raw item keeps the view", [&] { rawItem->trigger(); }, true, {true, false, false}},
            {"back on the log page", [&] { visualItem->trigger(); }, false, {true, true, false}},
            {"global page", [&] { visual->setCurrentWidget(f.Control<QWidget>("globalTab")); }, false,
             {false, true, false}},
        };
        for (const Step& step : steps) {
            step.act();
            const Controls got = State(form);
            QVERIFY2(got.print == step.expected.print, step.what);
            QVERIFY2(got.editShown == step.expected.editShown, step.what);
            if (got.editShown) QVERIFY2(got.editEnabled == step.expected.editEnabled, step.what);
            QVERIFY2(rawItem->isChecked() == step.raw, step.what);
            QVERIFY2(visualItem->isChecked() == !step.raw, step.what);
            // isVisibleTo() asks whether the widget would be visible if the form were, which works
            // on this form that is never shown.
            QVERIFY2(raw->isVisibleTo(form) == step.raw, step.what);
            QVERIFY2(raw->isEnabled() == step.raw, step.what);
            QVERIFY2(visual->isVisibleTo(form) == !step.raw, step.what);
        }
    }

    void switchingViewsKeepsTheWindowSize() {
        // The two page controls share one place: never both shown, so the window never grows to
        // hold both of them.
        Fixture f;
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        // Lets pending layout work finish first, so that the size taken here is the settled one.
        // The same call after each switch gives a late resize the chance to show.
        QCoreApplication::processEvents();
        const QSize before = f.form->size();
        // The second round catches growth that appears only once both views have been laid out.
        for (int round = 0; round < 2; ++round) {
            f.Control<QAction>("rawViewAction")->trigger();
            QCoreApplication::processEvents();
            QCOMPARE(f.form->size(), before);
            f.Control<QAction>("visualViewAction")->trigger();
            QCoreApplication::processEvents();
            QCOMPARE(f.form->size(), before);
        }
    }

    // No file has been opened, so the untitled document supplies an empty text and the caption
    // New.cnf. It names no server files, which leaves pages 1 and 2 hidden without an error.
    void rawViewRightAfterStartUp() {
        Fixture f;
        f.Control<QAction>("rawViewAction")->trigger();
        QVERIFY(f.Errors().empty());
        QVERIFY(f.Control<QPlainTextEdit>("rawEditor")->toPlainText().isEmpty());
        QCOMPARE(f.Control<QTabWidget>("rawPages")->tabText(0), QString("New.cnf"));
        QVERIFY(!f.Control<QTabWidget>("rawPages")->isTabVisible(1));
        QVERIFY(!f.Control<QTabWidget>("rawPages")->isTabVisible(2));
    }

    void rawViewShowsTheWorkingCopyAndServerFiles() {
        Fixture f;
        // The CR LF line ends and the final line end are deliberate: the view is expected to show
        // plain line breaks and no empty last line.
        WriteBytes(f.Path("users.map"), "root = admin\r\nguest = nobody\n");
        WriteBytes(f.Path("printcap"), "lp|printer\n");
        f.OpenText("smb.conf", "[global]\n   username map = " + f.Path("users.map") + "\n   printcap name = " +
                                   f.Path("printcap") + "\n");
        f.Control<QAction>("rawViewAction")->trigger();
        QCOMPARE(f.Control<QTabWidget>("rawPages")->tabText(0), QString("smb.conf"));
        QVERIFY(f.Control<QPlainTextEdit>("rawEditor")->toPlainText().startsWith("[global]\n   username map = "));
        QVERIFY(!f.Control<QPlainTextEdit>("rawEditor")->toPlainText().contains('\r'));
        QVERIFY(f.Control<QTabWidget>("rawPages")->isTabVisible(1));
        QCOMPARE(f.Control<QTabWidget>("rawPages")->tabText(1), QString("users.map"));
        QCOMPARE(f.Control<QPlainTextEdit>("usernameMapView")->toPlainText(), QString("root = admin\nguest = nobody"));
        QCOMPARE(f.Control<QTabWidget>("rawPages")->tabText(2), QString("printcap"));
        QCOMPARE(f.Control<QPlainTextEdit>("printcapFileView")->toPlainText(), QString("lp|printer"));

        // Text typed over the working copy is what Save writes, and the next entry shows it again.
        auto* memo = f.Control<QPlainTextEdit>("rawEditor");
        // The typed text has no line end of its own, yet the saved file is searched for one after
        // it: Save has to complete the last line. Entering the raw view again shows the text
        // without it.
        memo->setPlainText(memo->toPlainText() + "\n# typed");
        // Leaving the raw view comes before Save, so this covers text that has to survive the
        // switch.
        f.Control<QAction>("visualViewAction")->trigger();
        f.Control<QAction>("saveAction")->trigger();
        QVERIFY(ReadBytes(f.form->CurrentDocument().SourceFile()).find("\n# typed\n") != std::string::npos);
        f.Control<QAction>("rawViewAction")->trigger();
        QVERIFY(memo->toPlainText().endsWith("\n# typed"));

        // A server file that went away hides its page.
        ::unlink(f.Path("printcap").c_str());
        // The round trip is needed because the check for the server files is expected on entering
        // the raw view, not while it is open.
        f.Control<QAction>("visualViewAction")->trigger();
        f.Control<QAction>("rawViewAction")->trigger();
        QVERIFY(!f.Control<QTabWidget>("rawPages")->isTabVisible(2));
        QVERIFY(f.Control<QTabWidget>("rawPages")->isTabVisible(1));
    }

    // The followLog box is not ticked here, so the text may change only on opening a file or on
    // returning to the visual view.
    void logViewFollowsTheFileOnDisk() {
        Fixture f;
        const std::string log = f.Path("log.smbd");
        WriteBytes(log, "first\n");
        f.OpenText("smb.conf", "[global]\n   log file = " + log + "\n");
        QCOMPARE(f.Control<QPlainTextEdit>("logView")->toPlainText(), QString("first"));
        WriteBytes(log, "first\nsecond\n");
        QCOMPARE(f.Control<QPlainTextEdit>("logView")->toPlainText(), QString("first"));  // as it was when loaded
        f.Control<QAction>("rawViewAction")->trigger();
        f.Control<QAction>("visualViewAction")->trigger();
        QCOMPARE(f.Control<QPlainTextEdit>("logView")->toPlainText(), QString("first\nsecond"));
        f.Control<QAction>("newAction")->trigger();
        QVERIFY(!LogPageShown(f));
    }

    // Covers a log that is named but absent and one that is not named at all. Neither counts as an
    // error, unlike a file that exists but may not be read.
    void noLogFileHidesTheLogPage() {
        Fixture f;
        f.OpenText("smb.conf", "[global]\n   log file = " + f.Path("absent.log") + "\n");
        QVERIFY(!LogPageShown(f));
        f.OpenText("other.conf", "[global]\n   workgroup = W\n");  // no log file named at all
        QVERIFY(!LogPageShown(f));
        QVERIFY(f.Errors().empty());
    }

    // The names come from the configuration file: a link at the end of one is not followed, here to a
    // file the log and raw pages must not show.
    void aServerFileNameShowsOnlyARegularFileItself() {
        Fixture f;
        const std::string secret = f.Path("secret");
        WriteBytes(secret, "root:$6$hidden\n");
        const std::string link = f.Path("log.smbd");
        QCOMPARE(::symlink(secret.c_str(), link.c_str()), 0);
        // The same link serves both settings, so one document tests the log page and the username
        // map page.
        f.OpenText("smb.conf", "[global]\n   log file = " + link + "\n   username map = " + link + "\n");
        QVERIFY(!LogPageShown(f));
        f.Control<QAction>("rawViewAction")->trigger();
        QVERIFY(!f.Control<QTabWidget>("rawPages")->isTabVisible(1));
        // The texts are checked as well as the tabs, since a hidden page could still hold what was
        // loaded into it.
        for (const char* memo : {"usernameMapView", "logView"}) QVERIFY(!f.Control<QPlainTextEdit>(memo)->toPlainText().contains("root:"));
        QVERIFY(f.Errors().empty());
    }

    // A followed log that becomes a link or a named pipe is neither shown nor waited on.
    void aFollowedLogReplacedByALinkOrAPipeIsNotRead_data() {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("symbolic link") << false;
        QTest::newRow("named pipe") << true;
    }
    void aFollowedLogReplacedByALinkOrAPipeIsNotRead() {
        QFETCH(bool, pipe);
        Fixture f;
        const std::string log = f.Path("log.smbd");
        WriteBytes(log, "first\n");
        f.OpenText("smb.conf", "[global]\n   log file = " + log + "\n");
        f.Control<QCheckBox>("followLog")->setChecked(true);
        auto* follower = f.form->findChild<LogFollower*>();
        QVERIFY(follower);
        const std::string secret = f.Path("secret");
        WriteBytes(secret, "root:$6$hidden\n");
        // The old name has to go first, because mkfifo and symlink both fail on a name that
        // exists.
        QCOMPARE(::unlink(log.c_str()), 0);
        QCOMPARE(pipe ? ::mkfifo(log.c_str(), 0600) : ::symlink(secret.c_str(), log.c_str()), 0);
        // Should a read wait on the pipe, a writer that comes and goes after a while ends the wait.
        std::atomic<bool> done = false;
        // The loop ends by itself after 300 passes of 10 ms, about 3 seconds, so join() cannot
        // hang on it. For the symbolic link it only sleeps until done is set.
        std::thread releaser([&] {
            for (int i = 0; i < 300 && !done; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (!pipe) continue;
                // With O_NONBLOCK, opening a pipe for writing fails at once while nobody has it
                // open for reading, so this thread cannot get stuck itself.
                const int writer = ::open(log.c_str(), O_WRONLY | O_NONBLOCK);  // only while someone reads
                if (writer >= 0) {
                    ::close(writer);
                    return;
                }
            }
        });
        QElapsedTimer clock;
        clock.start();
        // Called directly rather than left to a timer, so the clock measures exactly this one
        // poll.
        follower->Poll();
        const qint64 waited = clock.elapsed();
        // Must be set before join(), or the join would wait for the remaining passes of the loop.
        done = true;
        releaser.join();
        QVERIFY2(waited < 1000, qPrintable(QString("the poll took %1 ms").arg(waited)));
        // The text read before the replacement stays in the view.
        QCOMPARE(f.Control<QPlainTextEdit>("logView")->toPlainText(), QString("first"));
    }

    // Run as root for a user (sudo, pkexec), the window shows only what that user may read.
    void aServerFileIsShownOnlyWhenTheStartingUserMayReadIt() {
        if (::geteuid() != 0) QSKIP("acting for another user needs root");
        const QByteArray sudo = qgetenv("SUDO_UID"), pkexec = qgetenv("PKEXEC_UID");
        // qgetenv gives an empty array for an unset variable too, so whether each one was set has
        // to be remembered separately to restore it exactly.
        const bool hadSudo = qEnvironmentVariableIsSet("SUDO_UID"), hadPkexec = qEnvironmentVariableIsSet("PKEXEC_UID");
        // Declared before the Fixture and so destroyed after it: the form still sees the changed
        // environment while it is torn down.
        const ScopeGuard restore([&] {
            if (hadSudo) qputenv("SUDO_UID", sudo);
            else qunsetenv("SUDO_UID");
            if (hadPkexec) qputenv("PKEXEC_UID", pkexec);
            else qunsetenv("PKEXEC_UID");
        });
        // Removed so that SUDO_UID alone names the starting user.
        qunsetenv("PKEXEC_UID");
        qputenv("SUDO_UID", "65534");
        Fixture f;
        const std::string log = f.Path("log.smbd");
        WriteBytes(log, "private\n");
        // The test runs as root here and owns the file, so mode 0600 shuts out the user named
        // above. The later 0644 adds read permission for others, and opening the configuration
        // again then shows the log.
        QCOMPARE(::chmod(log.c_str(), 0600), 0);
        f.OpenText("smb.conf", "[global]\n   log file = " + log + "\n");
        QVERIFY(!f.Control<QPlainTextEdit>("logView")->toPlainText().contains("private"));
        QCOMPARE(f.Errors().size(), size_t(1));
        QCOMPARE(f.Errors()[0], QString("File access denied"));
        QCOMPARE(::chmod(log.c_str(), 0644), 0);
        f.OpenText("smb.conf", "[global]\n   log file = " + log + "\n");
        QCOMPARE(f.Control<QPlainTextEdit>("logView")->toPlainText(), QString("private"));
    }

    void theArrowKeysNeverReachTheHiddenLogPage() {
        Fixture f;
        f.OpenText("smb.conf", "[global]\n   log file = " + f.Path("absent.log") + "\n");
        f.form->show();
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        auto* pages = f.Control<QTabWidget>("visualPages");
        pages->setCurrentWidget(f.Control<QWidget>("servicesTab"));
        QTabBar* tabs = pages->tabBar();
        tabs->setFocus();
        // With the log page hidden, the services page is the last one the Right key can reach, so
        // repeated presses have to leave it current.
        for (int press = 0; press < 4; ++press) QTest::keyClick(tabs, Qt::Key_Right);
        QVERIFY(pages->currentWidget() != f.Control<QWidget>("logTab"));
        QCOMPARE(pages->currentWidget(), f.Control<QWidget>("servicesTab"));
    }

    void bigLogIsShownFromItsEnd() {
        Fixture f;
        const std::string log = f.Path("big.log");
        std::string text;
        int lines = 0;
        while (text.size() < kShownWhole + 1000) text += "line " + std::to_string(++lines) + " of the log\n";
        WriteBytes(log, text);
        f.OpenText("smb.conf", "[global]\n   log file = " + log + "\n");
        const QString shown = f.Control<QPlainTextEdit>("logView")->toPlainText();
        QVERIFY(shown.startsWith("[... the first "));
        QVERIFY(shown.endsWith(QString("line %1 of the log").arg(lines)));
        // The notice line would supply the line break in front, so this finds the log's first line
        // even if it came directly after the notice.
        QVERIFY(!shown.contains("\nline 1 of the log\n"));
        // The extra 100 leaves room for the notice line in front of the tail.
        QVERIFY(size_t(shown.size()) <= kShownTail + 100);
        // The second line of the view is a whole line of the log.
        const QString second = shown.section('\n', 1, 1);
        // Both anchors matter: a cut in the middle of a line would leave something like "ne 812 of
        // the log", which does not match.
        QVERIFY2(QRegularExpression("^line \\d+ of the log$").match(second).hasMatch(), qPrintable(second));
    }

    void unreadableFileShowsTheErrorAndStopsTheSwitch() {
        // A server file without read permission, unreadable for root too while the guard lives.
        Fixture f;
        const std::string map = f.Path("users.map");
        WriteBytes(map, "root = admin\n");
        WriteBytes(f.Path("printcap"), "lp\n");
        f.OpenText("smb.conf", "[global]\n   username map = " + map + "\n   printcap name = " + f.Path("printcap") + "\n");
        // Permission is taken away only after the document is open, so the single error counted
        // below comes from the switch to the raw view.
        QCOMPARE(::chmod(map.c_str(), 0), 0);
        // Declared after the Fixture, so the rights are back before the Fixture cleans up.
        const WithoutReadOverride asAnyUser;
        // Tests the effect rather than the guard's success: where the file still opens, the error
        // below could not occur, and the test is skipped.
        if (std::FILE* probe = std::fopen(map.c_str(), "rb")) {
            std::fclose(probe);
            QSKIP("this system reads a file without read permission");
        }
        f.Control<QAction>("rawViewAction")->trigger();
        QCOMPARE(f.Errors().size(), size_t(1));
        QCOMPARE(f.Errors()[0], QString("File access denied"));
        QVERIFY(f.Control<QPlainTextEdit>("usernameMapView")->toPlainText().isEmpty());
        QVERIFY(f.Control<QPlainTextEdit>("printcapFileView")->toPlainText().isEmpty());  // the rest of the switch did not run
    }
};

VELLICOR_UI_TEST(MainViewsTest)
#include "ui_main_views.moc"
