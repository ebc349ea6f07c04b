// The raw view and the log view: the switch, what each text page loads, and how the Edit menu and
// the print controls follow the view and the page.
#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QRegularExpression>
#include <unistd.h>

#include "TextFileView.h"
#include "ui_main_fixture.h"

using namespace main_test;

namespace {

struct Controls {
    bool print;     // PrintBtn, Print1, SetupPage and N2 alike
    bool editShown;
    bool editEnabled;
};

Controls State(TSDIAppForm* form) {
    const bool print = !form->PrintBtn->isHidden();
    // The four always move together.
    if (form->Print1->isVisible() != print || form->SetupPage->isVisible() != print || form->N2->isVisible() != print)
        return {!print, !print, !print};
    return {print, form->EditMenu->menuAction()->isVisible(), form->EditMenu->menuAction()->isEnabled()};
}

} // namespace

class MainViewsTest : public QObject {
    Q_OBJECT
private slots:
    void stateTable() {
        Fixture f;
        WriteBytes(f.Path("log.smbd"), "log line\n");
        f.OpenText("smb.conf", "[global]\n   log file = " + f.Path("log.smbd") + "\n");
        TSDIAppForm* form = f.form.get();
        const int logPage = form->PageControl1->indexOf(form->TabSheet5);
        QVERIFY(form->PageControl1->isTabVisible(logPage));

        struct Step {
            const char* what;
            std::function<void()> act;
            bool raw;
            Controls expected;
        } steps[] = {
            {"start", [] {}, false, {false, true, false}},
            {"services page", [&] { form->PageControl1->setCurrentWidget(form->TabSheet2); }, false, {false, true, true}},
            {"raw view", [&] { form->RohKonfiguration->trigger(); }, true, {true, false, true}},
            {"back on the services page", [&] { form->VisuelleConfiguration->trigger(); }, false, {false, true, true}},
            {"log page", [&] { form->PageControl1->setCurrentIndex(logPage); }, false, {true, true, false}},
            {"raw view from the log page", [&] { form->VisuelleConfiguration->trigger(); }, true, {true, false, false}},
            {"back on the log page", [&] { form->RohKonfiguration->trigger(); }, false, {true, true, false}},
            {"global page", [&] { form->PageControl1->setCurrentWidget(form->TabSheet1); }, false, {false, true, false}},
        };
        for (const Step& step : steps) {
            step.act();
            const Controls got = State(form);
            QVERIFY2(got.print == step.expected.print, step.what);
            QVERIFY2(got.editShown == step.expected.editShown, step.what);
            if (got.editShown) QVERIFY2(got.editEnabled == step.expected.editEnabled, step.what);
            QVERIFY2(form->RohKonfiguration->isChecked() == step.raw, step.what);
            QVERIFY2(form->VisuelleConfiguration->isChecked() == !step.raw, step.what);
            QVERIFY2(form->PageControl2->isVisibleTo(form) == step.raw, step.what);
            QVERIFY2(form->PageControl2->isEnabled() == step.raw, step.what);
            QVERIFY2(form->PageControl1->isVisibleTo(form) == !step.raw, step.what);
        }
    }

    void switchingViewsKeepsTheWindowSize() {
        // The two page controls share one place: never both shown, so the window never grows to
        // hold both of them.
        Fixture f;
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        QCoreApplication::processEvents();
        const QSize before = f.form->size();
        for (int round = 0; round < 2; ++round) {
            f.form->RohKonfiguration->trigger();
            QCoreApplication::processEvents();
            QCOMPARE(f.form->size(), before);
            f.form->VisuelleConfiguration->trigger();
            QCoreApplication::processEvents();
            QCOMPARE(f.form->size(), before);
        }
    }

    void rawViewRightAfterStartUp() {
        Fixture f;
        f.form->RohKonfiguration->trigger();
        QVERIFY(f.Errors().empty());
        QVERIFY(f.form->Memo1->toPlainText().isEmpty());
        QCOMPARE(f.form->PageControl2->tabText(0), QString("New.cnf"));
        QVERIFY(!f.form->PageControl2->isTabVisible(1));
        QVERIFY(!f.form->PageControl2->isTabVisible(2));
    }

    void rawViewShowsTheWorkingCopyAndServerFiles() {
        Fixture f;
        WriteBytes(f.Path("users.map"), "root = admin\r\nguest = nobody\n");
        WriteBytes(f.Path("printcap"), "lp|printer\n");
        f.OpenText("smb.conf", "[global]\n   username map = " + f.Path("users.map") + "\n   printcap name = " +
                                   f.Path("printcap") + "\n");
        f.form->RohKonfiguration->trigger();
        QCOMPARE(f.form->PageControl2->tabText(0), QString("smb.conf"));
        QVERIFY(f.form->Memo1->toPlainText().startsWith("[global]\n   username map = "));
        QVERIFY(!f.form->Memo1->toPlainText().contains('\r'));
        QVERIFY(f.form->PageControl2->isTabVisible(1));
        QCOMPARE(f.form->PageControl2->tabText(1), QString("users.map"));
        QCOMPARE(f.form->Memo2->toPlainText(), QString("root = admin\nguest = nobody"));
        QCOMPARE(f.form->PageControl2->tabText(2), QString("printcap"));
        QCOMPARE(f.form->Memo3->toPlainText(), QString("lp|printer"));

        // Typed text is never saved, and the next entry into the raw view reloads it from disk.
        f.form->Memo1->setPlainText("typed over");
        f.form->VisuelleConfiguration->trigger();
        f.form->SaveItem->trigger();
        QVERIFY(ReadBytes(vellicor::SourceFile).find("typed over") == std::string::npos);
        f.form->VisuelleConfiguration->trigger();
        QVERIFY(f.form->Memo1->toPlainText().startsWith("[global]"));

        // A server file that went away hides its page.
        ::unlink(f.Path("printcap").c_str());
        f.form->VisuelleConfiguration->trigger();
        f.form->VisuelleConfiguration->trigger();
        QVERIFY(!f.form->PageControl2->isTabVisible(2));
        QVERIFY(f.form->PageControl2->isTabVisible(1));
    }

    void logViewFollowsTheFileOnDisk() {
        Fixture f;
        const std::string log = f.Path("log.smbd");
        WriteBytes(log, "first\n");
        f.OpenText("smb.conf", "[global]\n   log file = " + log + "\n");
        QCOMPARE(f.form->Memo4->toPlainText(), QString("first"));
        WriteBytes(log, "first\nsecond\n");
        QCOMPARE(f.form->Memo4->toPlainText(), QString("first"));  // as it was when loaded
        f.form->RohKonfiguration->trigger();
        f.form->VisuelleConfiguration->trigger();
        QCOMPARE(f.form->Memo4->toPlainText(), QString("first\nsecond"));
        f.form->NewItem->trigger();
        QVERIFY(!f.form->PageControl1->isTabVisible(f.form->PageControl1->indexOf(f.form->TabSheet5)));
    }

    void noLogFileHidesTheLogPage() {
        Fixture f;
        f.OpenText("smb.conf", "[global]\n   log file = " + f.Path("absent.log") + "\n");
        QVERIFY(!f.form->PageControl1->isTabVisible(f.form->PageControl1->indexOf(f.form->TabSheet5)));
        f.OpenText("other.conf", "[global]\n   workgroup = W\n");  // no log file named at all
        QVERIFY(!f.form->PageControl1->isTabVisible(f.form->PageControl1->indexOf(f.form->TabSheet5)));
        QVERIFY(f.Errors().empty());
    }

    void bigLogIsShownFromItsEnd() {
        Fixture f;
        const std::string log = f.Path("big.log");
        std::string text;
        int lines = 0;
        while (text.size() < kShownWhole + 1000) text += "line " + std::to_string(++lines) + " of the log\n";
        WriteBytes(log, text);
        f.OpenText("smb.conf", "[global]\n   log file = " + log + "\n");
        const QString shown = f.form->Memo4->toPlainText();
        QVERIFY(shown.startsWith("[... the first "));
        QVERIFY(shown.endsWith(QString("line %1 of the log").arg(lines)));
        QVERIFY(!shown.contains("\nline 1 of the log\n"));
        QVERIFY(size_t(shown.size()) <= kShownTail + 100);
        // The second line of the view is a whole line of the log.
        const QString second = shown.section('\n', 1, 1);
        QVERIFY2(QRegularExpression("^line \\d+ of the log$").match(second).hasMatch(), qPrintable(second));
    }

    void unreadableFileShowsTheErrorAndStopsTheSwitch() {
        // A regular file that cannot be read, for every user: reading the process's memory at 0.
        Fixture f;
        WriteBytes(f.Path("printcap"), "lp\n");
        f.OpenText("smb.conf", "[global]\n   username map = /proc/self/mem\n   printcap name = " +
                                   f.Path("printcap") + "\n");
        f.form->RohKonfiguration->trigger();
        QCOMPARE(f.Errors().size(), size_t(1));
        QVERIFY2(f.Errors()[0].startsWith("I/O error"), qPrintable(f.Errors()[0]));
        QVERIFY(f.form->Memo3->toPlainText().isEmpty());  // the rest of the switch did not run
    }
};

QTEST_MAIN(MainViewsTest)
#include "ui_main_views.moc"
