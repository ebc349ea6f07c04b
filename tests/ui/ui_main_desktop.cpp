// The desktop's habits: the usual shortcuts, "vellicor [FILE]", the recent files of the File menu
// and a file dropped on the window.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPlainTextEdit>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QSettings>
#include <QUrl>

#include "RecentFiles.h"
#include "SplashScreen.h"
#include "ui_main_fixture.h"

using namespace main_test;
using vellicor::MsgResult;

namespace {

// Checks what a user expects of a desktop program: each shortcut on one action only, a file named
// at the start, the recent files menu and files dropped on the window. Most tests work in this
// process on a Fixture: they queue replies to message boxes in f.answers before the step that
// asks, then read f.asked to see what was asked. The command line options are tried on the built
// program itself, started as a separate process by RunProgram. Drops are made of hand-built drag
// enter and drop events whose data mostly comes from FileDrop.
const std::string kConf = "[global]\n   workgroup = OFFICE\n";

// Gives the entries in menu order, as the user would read them, each with its number in front,
// such as "&1 /path/f1.conf".
QStringList RecentTexts(Fixture& f) {
    auto* menu = f.Control<QMenu>("recentMenu");
    // Stands in for opening the menu, so that whatever is connected to aboutToShow has run before
    // the entries are read.
    emit menu->aboutToShow();
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    return texts;
}

// Finds an entry by its object name, RecentFile1 for the front of the list, and not by its text.
// The numbers start at 1.
QAction* RecentEntry(Fixture& f, int number) {
    auto* menu = f.Control<QMenu>("recentMenu");
    emit menu->aboutToShow();
    for (QAction* action : menu->actions())
        if (action->objectName() == QStringLiteral("RecentFile%1").arg(number)) return action;
    // qFail only records the failure and returns. The throw is what leaves the function, which has
    // no action to give back.
    QTest::qFail("no such recent entry", __FILE__, __LINE__);
    throw ui_test::MissingControl("recent entry");
}

// An exit code of -1 means that the program did not end by itself: it could not be started, ran
// too long or crashed.
struct ProgramRun {
    int exitCode = -1;
    QString out, err;
};

// withDisplay false: no window system at all, as in a shell over ssh.
ProgramRun RunProgram(const QStringList& arguments, bool withDisplay = true) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The rest of the environment is kept, but these three are taken out so that the session the
    // tests run in does not decide which display the program finds.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(name);
    // Qt's offscreen platform gives the program windows without needing a screen.
    if (withDisplay) environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELLICOR_PROGRAM), arguments);
    // False after 30 seconds, but also at once when the program could not be started. Both give an
    // empty result with exit code -1.
    if (!program.waitForFinished(30000)) {
        program.kill();
        // Waits for the killed process to be gone, since a QProcess should not be destroyed while
        // its program still runs.
        program.waitForFinished();
        return {};
    }
    // QProcess's exit code is valid only after a normal exit, so a crash is turned into -1.
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromLocal8Bit(program.readAllStandardOutput()),
            QString::fromLocal8Bit(program.readAllStandardError())};
}

// The caller owns the returned object; the drag and drop events built from it only point to it.
QMimeData* FileDrop(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

} // namespace

class MainDesktopTest : public QObject {
    Q_OBJECT
private slots:
    // The exit action has two rows because it answers two keys, Ctrl+Q and Alt+X.
    void theUsualShortcutsAreOnTheActions_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QKeySequence>("key");
        QTest::newRow("New") << "newAction" << QKeySequence("Ctrl+N");
        QTest::newRow("Open") << "openAction" << QKeySequence("Ctrl+O");
        QTest::newRow("Save") << "saveAction" << QKeySequence("Ctrl+S");
        QTest::newRow("Save as") << "saveAsAction" << QKeySequence("Ctrl+Shift+S");
        QTest::newRow("Exit, the desktop's key") << "exitAction" << QKeySequence("Ctrl+Q");
        QTest::newRow("Exit, the program's own key") << "exitAction" << QKeySequence("Alt+X");
    }
    void theUsualShortcutsAreOnTheActions() {
        QFETCH(QString, action);
        QFETCH(QKeySequence, key);
        Fixture f;
        const QByteArray name = action.toLatin1();
        // The whole list is searched, as shortcut() would give only the first key of an action
        // that has two.
        QVERIFY(f.Control<QAction>(name.constData())->shortcuts().contains(key));
        // No other action of the window answers the same key.
        int owners = 0;
        // Qt treats a key shared by two enabled actions as ambiguous and triggers neither, so the
        // count, which includes the action itself, has to be exactly 1.
        for (QAction* other : f.form->findChildren<QAction*>())
            owners += other->shortcuts().contains(key) ? 1 : 0;
        QCOMPARE(owners, 1);
    }

    void ctrlQClosesThroughTheQuestion() {
        Fixture f;
        f.form->show();
        // A window shortcut works only while its window is active, so the key must not be sent
        // before that.
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        // The typed value makes the document modified; without it the window would close with no
        // question.
        f.Control<QLineEdit>("workgroup")->setText("typed");
        f.answers.push_back(MsgResult::Cancel);
        QTest::keyClick(f.form.get(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(f.asked.size(), size_t(1));
        QVERIFY(f.form->isVisible());
        f.answers.push_back(MsgResult::Discard);
        QTest::keyClick(f.form.get(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!f.form->isVisible());
    }

    void aFileGivenAtStartIsOpened() {
        Fixture f(false);
        const std::string path = f.Path("given.conf");
        WriteBytes(path, kConf);
        // The window may come into being only once the event loop runs, so the next line waits for
        // it instead of checking at once.
        StartProgram(0, QString::fromStdString(path));
        QTRY_VERIFY(TheMainWindow);
        // Takes the started window over, so that it is deleted when the test ends.
        const std::unique_ptr<MainWindow> form(TheMainWindow);
        QCOMPARE(form->CurrentDocument().SourceFile(), path);
        QCOMPARE(ui_test::Control<QLineEdit>(form.get(), "workgroup")->text(), QString("OFFICE"));
        QVERIFY(f.asked.empty());
    }

    void theProgramAnswersHelpAndVersion() {
#ifndef VELLICOR_PROGRAM
        QSKIP("built without the desktop program");
#else
        // Runs without any display. A QApplication that finds no platform to run on aborts the
        // program, so a zero exit shows that the option is answered without one.
        const ProgramRun version = RunProgram({"--version"}, false);
        QCOMPARE(version.exitCode, 0);
        QVERIFY2(version.out.contains("Beta-Version " VELLICOR_VERSION), qPrintable(version.out));
        const ProgramRun help = RunProgram({"--help"}, false);
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.contains("[FILE]") && help.out.contains("--version"), qPrintable(help.out));
        const ProgramRun two = RunProgram({"a.conf", "b.conf"});
        QVERIFY(two.exitCode != 0);
        // A non-zero code alone would also come from a crash or a timeout, which RunProgram gives
        // as -1. The text on standard error shows that the arguments were really refused for this
        // reason.
        QVERIFY2(two.err.contains("one file"), qPrintable(two.err));
        const ProgramRun unknown = RunProgram({"--no-such-option"});
        QVERIFY(unknown.exitCode != 0);
        QVERIFY2(unknown.err.contains("no-such-option"), qPrintable(unknown.err));
#endif
    }

    // Opened and saved files go to the front, once each, at most 8; the menu shows them in order.
    void recentFilesFillAndOrder() {
        Fixture f;
        QVERIFY(!f.Control<QMenu>("recentMenu")->menuAction()->isEnabled());
        QStringList paths;
        // Ten files are two more than the list holds; paths[0] is f1.conf and paths[9] is
        // f10.conf.
        for (int i = 1; i <= 10; ++i) {
            const std::string path = f.Path("f" + std::to_string(i) + ".conf");
            WriteBytes(path, kConf);
            paths << QString::fromStdString(path);
        }
        f.OpenFile(paths[0].toStdString());
        f.OpenFile(paths[1].toStdString());
        f.OpenFile(paths[0].toStdString());  // moves to the front, not twice in the list
        QCOMPARE(vellicor::RecentFiles(), (QStringList{paths[0], paths[1]}));
        QVERIFY(f.Control<QMenu>("recentMenu")->menuAction()->isEnabled());
        QCOMPARE(RecentTexts(f), (QStringList{"&1 " + paths[0], "&2 " + paths[1]}));

        // The list is now saved.conf, f1.conf, f2.conf: a name given in Save as counts like an
        // opened file.
        f.SaveAs(f.Path("saved.conf"));
        QCOMPARE(vellicor::RecentFiles().front(), QString::fromStdString(f.Path("saved.conf")));
        // Opens paths[2] to paths[9], eight files, which push out the three entries there were.
        // The last one opened stands in front and paths[2] at the end.
        for (int i = 2; i < 10; ++i) f.OpenFile(paths[i].toStdString());
        const QStringList recent = vellicor::RecentFiles();
        QCOMPARE(recent.size(), vellicor::kMaxRecentFiles);
        QCOMPARE(recent.front(), paths[9]);
        QCOMPARE(recent.back(), paths[2]);
        QCOMPARE(RecentTexts(f).size(), vellicor::kMaxRecentFiles);
        QVERIFY(f.Errors().empty());
    }

    void aRecentFileOpensAndAMissingOneIsRemoved() {
        Fixture f;
        const std::string first = f.OpenText("first.conf", kConf);
        const std::string second = f.OpenText("second.conf", "[global]\n   workgroup = SECOND\n");
        // Opening first.conf and then second.conf put the later one in front, so entry 2 is
        // first.conf. Triggering it moves it to the front, which makes second.conf entry 2 for the
        // step below.
        RecentEntry(f, 2)->trigger();
        QCOMPARE(f.form->CurrentDocument().SourceFile(), first);
        QVERIFY(f.asked.empty());

        QVERIFY(QFile::remove(QString::fromStdString(second)));
        // The file behind this entry is gone: one warning names it, the open document stays as it
        // is, and the entry leaves the list.
        RecentEntry(f, 2)->trigger();
        QCOMPARE(f.form->CurrentDocument().SourceFile(), first);
        QCOMPARE(f.asked.size(), size_t(1));
        QVERIFY(f.asked[0].text.contains(QString::fromStdString(second)));
        QCOMPARE(f.asked[0].icon, vellicor::MsgIcon::Warning);
        QCOMPARE(vellicor::RecentFiles(), QStringList{QString::fromStdString(first)});
        QCOMPARE(RecentTexts(f).size(), 1);
    }

    // The list is kept across runs in the program's settings.
    void recentFilesOutliveTheWindow() {
        Fixture f;
        const std::string path = f.OpenText("kept.conf", kConf);
        f.form.reset();
        // The old window is destroyed before the new one is made, so the new one cannot take the
        // list from it.
        f.form = std::make_unique<MainWindow>();
        TheMainWindow = f.form.get();
        QCOMPARE(RecentTexts(f), QStringList{"&1 " + QString::fromStdString(path)});
    }

    void aDroppedFileOpensThroughTheQuestion() {
        Fixture f;
        const std::string path = f.Path("dropped.conf");
        WriteBytes(path, kConf);
        const std::unique_ptr<QMimeData> one(FileDrop({QString::fromStdString(path)}));
        // As a drag does: the window is entered, then the file dropped.
        auto dropOnce = [&] {
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, one.get(), Qt::LeftButton, Qt::NoModifier);
            // The event is marked as refused first, so that its acceptance below can only come
            // from the window.
            enter.ignore();
            QApplication::sendEvent(f.form.get(), &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, one.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(f.form.get(), &drop);
        };

        f.Control<QLineEdit>("workgroup")->setText("typed");
        f.answers.push_back(MsgResult::Cancel);
        dropOnce();
        // The question appears after the drop event has returned, so the checks wait for it
        // through the event loop.
        QTRY_COMPARE(f.asked.size(), size_t(1));
        QVERIFY(f.form->DocumentUntitled());

        // Cancel left the typed workgroup in place, so the second drop asks again and this time
        // may replace the document.
        f.answers.push_back(MsgResult::Discard);
        dropOnce();
        QTRY_COMPARE(f.form->CurrentDocument().SourceFile(), path);
        QCOMPARE(f.Control<QLineEdit>("workgroup")->text(), QString("OFFICE"));
    }

    // On a text field (the working copy's raw text too) the file opens as on the window; nothing is typed.
    void aFileDroppedOnAFieldOpensAndTypesNothing_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("Log-File") << "log file";
        QTest::newRow("Workgroup") << "workgroup";
        QTest::newRow("raw text") << "rawEditor";
    }
    void aFileDroppedOnAFieldOpensAndTypesNothing() {
        QFETCH(QString, field);
        Fixture f;
        const std::string first = f.Path("first.conf");
        f.OpenText("first.conf", "[global]\n   workgroup = FIRST\n");
        const std::string path = f.Path("dropped.conf");
        WriteBytes(path, kConf);
        const std::unique_ptr<QMimeData> file(FileDrop({QString::fromStdString(path)}));
        // A text field left to itself would insert this text on a drop. Without it the checks that
        // nothing was typed would prove nothing.
        file->setText(QUrl::fromLocalFile(QString::fromStdString(path)).toString());  // as file managers offer it
        auto* target = f.form->findChild<QWidget*>(field);
        QVERIFY(target);
        // A text editor is a scroll area and gets its drag and drop events on its viewport, not on
        // itself.
        if (auto* editor = qobject_cast<QPlainTextEdit*>(target)) target = editor->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, file.get(), Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, file.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QVERIFY(!f.form->CurrentDocument().Modified());  // the file opened untouched: no question
        QTRY_COMPARE(f.form->CurrentDocument().SourceFile(), path);
        QVERIFY(f.asked.empty());
        QCOMPARE(f.Control<QLineEdit>("workgroup")->text(), QString("OFFICE"));
        // The page was filled from the dropped file, and no "file:" address from the drop's text
        // may have ended up in the field.
        QVERIFY(!f.Control<QLineEdit>("log file")->text().contains("file:"));
        QVERIFY(!f.form->CurrentDocument().Modified());
        QCOMPARE(ReadBytes(first), std::string("[global]\n   workgroup = FIRST\n"));
    }

    // The rows are the three ways to miss the one accepted case: too many files, an address that
    // is not a local file, and no address at all.
    void aDropOfAnythingButOneFileIsRefused_data() {
        QTest::addColumn<QStringList>("urls");
        QTest::newRow("two files") << QStringList{"file:///tmp/a.conf", "file:///tmp/b.conf"};
        QTest::newRow("not a local file") << QStringList{"https://example.org/smb.conf"};
        QTest::newRow("no url") << QStringList{};
    }
    void aDropOfAnythingButOneFileIsRefused() {
        QFETCH(QStringList, urls);
        Fixture f;
        QMimeData data;
        QList<QUrl> list;
        for (const QString& url : urls) list << QUrl(url);
        // With no address the data carries only a text that looks like a file name, which must not
        // be taken for a file.
        if (list.isEmpty()) data.setText("smb.conf");
        else data.setUrls(list);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        QApplication::sendEvent(f.form.get(), &enter);
        QVERIFY(!enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // A real drag would stop at the refused enter event. The drop is sent all the same, so the
        // window has to refuse it on its own account.
        QApplication::sendEvent(f.form.get(), &drop);
        QCoreApplication::processEvents();  // a drop opens its file once the event is handled
        QVERIFY(f.form->DocumentUntitled());
        QVERIFY(f.asked.empty());
    }
};

VELLICOR_UI_TEST(MainDesktopTest)
#include "ui_main_desktop.moc"
