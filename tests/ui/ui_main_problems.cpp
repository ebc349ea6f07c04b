// The problems panel of the main window: what it lists for an opened file, where a double-click goes,
// and fixes applied through the document, with the pages following.
#include <QAbstractItemView>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "ParameterCatalogue.h"
#include "ProblemsPanel.h"
#include "TestparmOutput.h"
#include "ui_main_fixture.h"

using namespace main_test;

namespace {

using ui_test::StoredCatalogue;  // the findings of parameters need Samba's catalogue

const std::string kConf =
    "[global]\n"                  // 1
    "   server string = files\n"  // 2
    "\n"                          // 3
    "[data]\n"                    // 4
    "   path = /srv/data\n"       // 5
    "   writeble = yes\n"         // 6
    "   workgroup = HOME\n"       // 7
    "   comment = old\n"          // 8
    "   comment = Shared data\n"; // 9

// The panel, with a stand-in for testparm that answers with one message of its own.
ProblemsPanel* PanelOf(Fixture& f, std::atomic<int>* checks = nullptr) {
    auto* panel = f.form->findChild<ProblemsPanel*>("ProblemsPanel");
    if (!panel) return nullptr;
    // The checker runs beside the test's own thread, which is why the counter is atomic. It has to
    // be set before a file is opened, because opening a file starts the first check.
    panel->SetChecker([checks](const std::string&, const std::string&) {
        if (checks) ++*checks;
        vellicor::ConfigurationCheck check;
        check.Warnings.push_back({"WARNING: testparm's own word on the header", 4});
        return check;
    });
    return panel;
}

// The columns are severity, line, section and message, in that order. The row must exist, since
// topLevelItem gives null past the end; the tests compare the number of rows first or loop within
// it.
QStringList Row(QTreeWidget* list, int row) {
    QStringList texts;
    for (int column = 0; column < list->columnCount(); ++column) texts << list->topLevelItem(row)->text(column);
    return texts;
}

// Returns the first match, or an empty string when no finding is on the line. Inside QTRY_VERIFY
// the empty string simply fails the contains() test, and the wait goes on until the list has been
// filled again.
QString MessageOnLine(QTreeWidget* list, int line) {
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->text(1) == QString::number(line)) return list->topLevelItem(row)->text(3);
    return {};
}

// Making the row current is what decides whether the fix button is enabled and which finding it
// works on. QFAIL returns from this helper only: the test is marked as failed, but its next
// statement still runs.
void Select(QTreeWidget* list, int line) {
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->text(1) == QString::number(line)) {
            list->setCurrentItem(list->topLevelItem(row));
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no finding on line %1").arg(line)));
}

// What the question before a move to [global] showed.
struct MoveQuestion {
    // Both texts stay empty if the dialog never came up, so a test can tell from the question
    // whether the user was asked at all.
    QString question, diff;
    bool cancelIsDefault = false;
};

// Answers the next question before a move to [global]: its move button, or Cancel.
std::shared_ptr<MoveQuestion> AnswerMove(bool move) {
    // Shared with the handler, which runs only after this function has returned: the dialog opens
    // during the later click on the fix button. The caller reads the answers once that click is
    // over.
    auto asked = std::make_shared<MoveQuestion>();
    // Call this before the click. The question is modal and holds the click until it is answered,
    // so a handler set up afterwards would come too late.
    ui_test::WhenModalIs([](QWidget* modal) { return modal->objectName() == "ReviewDialog" && modal->isVisible(); },
                         [asked, move](QWidget* dialog) {
                             if (auto* label = dialog->findChild<QLabel*>("ReviewQuestion")) asked->question = label->text();
                             if (auto* view = dialog->findChild<QPlainTextEdit*>("DiffView1")) asked->diff = view->toPlainText();
                             auto* cancel = dialog->findChild<QPushButton*>("CancelButton");
                             asked->cancelIsDefault = cancel && cancel->isDefault();
                             // The texts are copied out before a button is pressed, while the
                             // dialog is still up. If the button cannot be found the dialog is
                             // rejected instead, because an open modal dialog would leave the test
                             // hanging in its click.
                             auto* button = dialog->findChild<QPushButton*>(move ? "AcceptButton" : "CancelButton");
                             if (button) button->click();
                             else static_cast<QDialog*>(dialog)->reject();
                         });
    return asked;
}

} // namespace

// Each test works on its own window with a catalogue installed first, replaces testparm through
// PanelOf, and only then opens a file. Scan and check answer later through the event loop, so the
// tests wait for Scanning() and Checking() to turn false before they read the list. Reading it
// earlier would see the findings of one of the two, or none.
class MainProblemsTest : public QObject {
    Q_OBJECT
private slots:
    void listsOurFindingsAtOnceAndTestparmsWhenItAnswers() {
        StoredCatalogue catalogue;
        Fixture f;
        std::atomic<int> checks = 0;
        ProblemsPanel* panel = PanelOf(f, &checks);
        QVERIFY(panel);
        f.OpenText("smb.conf", kConf);
        auto* list = f.Control<QTreeWidget>("ProblemsList");
        // QTRY_VERIFY keeps the event loop running, which the check's answer needs to reach the
        // panel. The row from testparm is in the list only after that.
        QTRY_VERIFY(!panel->Checking());
        QCOMPARE(checks.load(), 1);  // the list's refill after Open does not check it again
        QCOMPARE(list->topLevelItemCount(), 4);
        QCOMPARE(Row(list, 0), (QStringList{"Warning", "4", "[data]", "testparm: testparm's own word on the header"}));
        QCOMPARE(Row(list, 1).mid(0, 3), (QStringList{"Warning", "6", "[data]"}));
        QVERIFY(Row(list, 1)[3].startsWith("Unknown parameter \"writeble\""));
        QVERIFY(Row(list, 1)[3].contains("did you mean \"writable\""));
        QCOMPARE(Row(list, 2)[1], QStringLiteral("7"));
        QVERIFY(Row(list, 2)[3].contains("global parameter"));
        QCOMPARE(Row(list, 3)[1], QStringLiteral("8"));
        QVERIFY(f.Control<QLabel>("ProblemsSummary")->text().startsWith("0 errors, 4 warnings"));
        QVERIFY(f.Errors().empty());
    }

    // A value Samba refuses keeps the server from loading the file: it is an error, and counts as one.
    void aRefusedValueIsAnError() {
        StoredCatalogue catalogue;
        Fixture f;
        ProblemsPanel* panel = PanelOf(f);
        QVERIFY(panel);
        f.OpenText("smb.conf", "[global]\n   workgroup = W\n[data]\n   path = /srv\n   browseable = maybe\n");
        auto* list = f.Control<QTreeWidget>("ProblemsList");
        QTRY_VERIFY(!panel->Checking());
        QCOMPARE(list->topLevelItemCount(), 2);  // and the stand-in's warning on line 4
        QCOMPARE(Row(list, 1).mid(0, 3), (QStringList{"Error", "5", "[data]"}));
        QVERIFY2(Row(list, 1)[3].contains("Samba refuses to load the file"), qPrintable(Row(list, 1)[3]));
        // Each count has its own singular and plural: "1 error" here against "0 errors" and "4
        // warnings" for kConf.
        QVERIFY(f.Control<QLabel>("ProblemsSummary")->text().startsWith("1 error, 1 warning"));
    }

    void thePanelAppearsWithProblemsUnlessTheUserClosedIt() {
        StoredCatalogue catalogue;
        Fixture f;
        ProblemsPanel* panel = PanelOf(f);
        QVERIFY(panel);
        panel->SetChecker({});
        f.OpenText("clean.conf", "[global]\n   workgroup = HOME\n[data]\n   path = /srv\n");
        QTRY_COMPARE(f.Control<QLabel>("ProblemsSummary")->text(), QStringLiteral("No problems found"));
        QVERIFY(panel->isHidden());
        // Measured while the panel is hidden, so that the growth seen below comes from the panel's
        // appearance.
        const int height = f.form->height();
        f.OpenText("smb.conf", kConf);
        QTRY_VERIFY(!panel->isHidden());
        QVERIFY(f.form->height() > height);  // the pages keep their room
        // Closing is the user's choice and outlasts the next file: the third opening finds the
        // same problems, yet the panel stays hidden until its menu item is triggered.
        panel->close();
        f.OpenText("again.conf", kConf);
        // Hidden is also the state before the scan has answered, so the test waits for the scan
        // and looks at the findings first. Without that, the check for a hidden panel would prove
        // nothing.
        QTRY_VERIFY(!panel->Scanning());
        QCOMPARE(panel->Findings().size(), std::size_t(3));
        QVERIFY(panel->isHidden());
        f.Control<QAction>("ProblemsItem")->trigger();
        QVERIFY(!panel->isHidden());
    }

    void fixesChangeOnlyTheirLinesAndMarkTheDocument() {
        StoredCatalogue catalogue;
        Fixture f;
        QVERIFY(PanelOf(f));
        f.OpenText("smb.conf", kConf);
        auto* list = f.Control<QTreeWidget>("ProblemsList");
        auto* fix = f.Control<QPushButton>("FixButton");
        QTRY_VERIFY(!f.form->findChild<ProblemsPanel*>("ProblemsPanel")->Checking());
        // The button follows the current row: nothing is selected yet, then a row without a fix,
        // then one with a fix.
        QVERIFY(!fix->isEnabled());
        Select(list, 4);  // testparm's message offers no fix
        QVERIFY(!fix->isEnabled());
        Select(list, 6);
        QVERIFY(fix->isEnabled());
        QTest::mouseClick(fix, Qt::LeftButton);
        QVERIFY(f.Errors().empty());
        QTRY_VERIFY(!f.form->findChild<ProblemsPanel*>("ProblemsPanel")->Checking());
        const std::string work = f.form->CurrentDocument().WorkFile();
        std::string expected = kConf;
        // Both spellings have eight letters and the fix keeps the number of lines, so the later
        // findings stay on their lines and 8 is still the dead comment.
        expected.replace(expected.find("writeble"), 8, "writable");
        // The working copy has "\r\n" where the opened file has "\n". Inserting at the newline
        // pushes it one place on, so the search resumes two places later: in "a\nb\n" the first is
        // at 1, moves to 2, and the search goes on from 3. Resuming at 2 would find the same
        // newline for ever.
        auto dos = [](std::string text) {
            for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.insert(at, "\r");
            return text;
        };
        QCOMPARE(ReadBytes(work), dos(expected));
        QVERIFY(f.form->CurrentDocument().Modified());
        QVERIFY(f.form->isWindowModified());
        for (int row = 0; row < list->topLevelItemCount(); ++row) QVERIFY(!Row(list, row)[3].contains("writeble"));

        // The dead comment goes; the list shows the one that counts.
        Select(list, 8);
        QTest::mouseClick(fix, Qt::LeftButton);
        // 17 is the whole line: three blanks, seven letters, " = ", "old" and the newline. The fix
        // must take the line end along, or a blank line would be left behind.
        expected.erase(expected.find("   comment = old\n"), 17);
        // The bytes are compared without a wait: the fix has written the working copy by the time
        // the click returns. Only the new list comes later.
        QCOMPARE(ReadBytes(work), dos(expected));
        vellicor::ProfileFile copy(work);
        QCOMPARE(copy.ReadString("data", "comment", "?"), std::string("Shared data"));
        QVERIFY(f.Errors().empty());
    }

    void movingAGlobalParameterShowsOnTheGlobalPageAndKeepsWhatWasTyped() {
        StoredCatalogue catalogue;
        Fixture f;
        ProblemsPanel* panel = PanelOf(f);
        QVERIFY(panel);
        f.OpenText("smb.conf", kConf);
        QTRY_VERIFY(!panel->Checking());
        // The move rewrites the working copy and the page is filled from it again. This value has
        // to get into the copy along the way, or the refill would put the old one back.
        f.Control<QLineEdit>("guest account")->setText("visitor");  // typed on the global page, not yet saved
        auto* list = f.Control<QTreeWidget>("ProblemsList");
        Select(list, 7);
        const auto asked = AnswerMove(true);
        QTest::mouseClick(f.Control<QPushButton>("FixButton"), Qt::LeftButton);
        // Shows that the question really came up; without it the test would also pass if the line
        // were moved unasked.
        QVERIFY(!asked->question.isEmpty());
        QVERIFY(f.Errors().empty());
        QCOMPARE(f.Control<QLineEdit>("workgroup")->text(), QStringLiteral("HOME"));
        QCOMPARE(f.Control<QLineEdit>("guest account")->text(), QStringLiteral("visitor"));
        vellicor::ProfileFile copy(f.form->CurrentDocument().WorkFile());
        QCOMPARE(copy.ReadString("global", "workgroup", "?"), std::string("HOME"));
        // The last argument is what ReadString gives for a missing key, so "absent" means the line
        // has left the share and was not just copied to [global].
        QCOMPARE(copy.ReadString("data", "workgroup", "absent"), std::string("absent"));
        QCOMPARE(copy.ReadString("global", "guest account", "?"), std::string("visitor"));
    }

    // The move makes a share's line the whole server's: it asks first, saying so, with the change shown.
    void movingToGlobalAsksFirstAndCancelChangesNothing() {
        StoredCatalogue catalogue;
        Fixture f;
        ProblemsPanel* panel = PanelOf(f);
        QVERIFY(panel);
        f.OpenText("smb.conf", kConf);
        QTRY_VERIFY(!panel->Checking());
        const std::string work = f.form->CurrentDocument().WorkFile();
        const std::string before = ReadBytes(work);
        Select(f.Control<QTreeWidget>("ProblemsList"), 7);
        const auto asked = AnswerMove(false);
        QTest::mouseClick(f.Control<QPushButton>("FixButton"), Qt::LeftButton);
        // The question names the line and both sections and says whom the change reaches, so the
        // user need not know what [global] means to Samba.
        QVERIFY2(asked->question.contains("\"workgroup = HOME\" from [data] to [global]") &&
                     asked->question.contains("every share"),
                 qPrintable(asked->question));
        // The newline in front ties each sign to the start of a diff line. The three blanks after
        // it are the line's own indent, which the move keeps.
        QVERIFY2(asked->diff.contains("\n-   workgroup = HOME") && asked->diff.contains("\n+   workgroup = HOME"),
                 qPrintable(asked->diff));
        // With Cancel as the default button, pressing Enter out of habit leaves the file alone.
        QVERIFY(asked->cancelIsDefault);
        QCOMPARE(ReadBytes(work), before);
        QVERIFY(!f.form->CurrentDocument().Modified());
        QVERIFY(f.Errors().empty());
    }

    void aFixOnAChangedCopyChangesNothingAndSaysSo() {
        StoredCatalogue catalogue;
        Fixture f;
        ProblemsPanel* panel = PanelOf(f);
        QVERIFY(panel);
        f.OpenText("smb.conf", kConf);
        QTRY_VERIFY(!panel->Checking());
        const std::string work = f.form->CurrentDocument().WorkFile();
        // Another writer puts a line above the finding's without the panel hearing of it.
        vellicor::ProfileFile copy(work);
        copy.WriteString("global", "netbios name", "box");
        copy.UpdateFile();
        // Read after the other writer is done, so the comparison below covers only what the fix
        // does.
        const std::string before = ReadBytes(work);
        Select(f.Control<QTreeWidget>("ProblemsList"), 6);
        QTest::mouseClick(f.Control<QPushButton>("FixButton"), Qt::LeftButton);
        QCOMPARE(f.Errors().size(), std::size_t(1));
        QVERIFY(f.Errors()[0].contains("changed since its problems were listed"));
        QCOMPARE(ReadBytes(work), before);
        // The list was read again: its lines are the copy's now.
        QTRY_VERIFY(MessageOnLine(f.Control<QTreeWidget>("ProblemsList"), 7).contains("writeble"));
    }

    void doubleClickShowsTheSection() {
        StoredCatalogue catalogue;
        Fixture f;
        ProblemsPanel* panel = PanelOf(f);
        QVERIFY(panel);
        f.OpenText("smb.conf", kConf + "[print]\n   path = /tmp\n   Path = /var\n[global]\n   syslog = 1\n");
        QTRY_VERIFY(!panel->Checking());
        auto* list = f.Control<QTreeWidget>("ProblemsList");
        auto* pages = f.Control<QTabWidget>("visualPages");
        auto* icons = f.Control<QListView>("serviceIconView");
        // The order makes each double-click change the page: services, global, then back to
        // services with another share selected. The global case names no share, as [global] has no
        // icon to select.
        const struct {
            int line;
            const char* page;
            const char* selected;  // on the services page
        } cases[] = {{11, "servicesTab", "print"}, {14, "globalTab", ""}, {6, "servicesTab", "data"}};
        for (const auto& c : cases) {
            Select(list, c.line);
            // The signal is emitted directly, so the test does not depend on where the row is
            // drawn or whether the list is in view.
            emit list->itemDoubleClicked(list->currentItem(), 0);
            QCOMPARE(pages->currentWidget(), f.Control<QWidget>(c.page));
            if (*c.selected) {
                const QModelIndexList selected = icons->selectionModel()->selectedIndexes();
                QCOMPARE(selected.size(), 1);
                QCOMPARE(selected[0].data().toString(), QString::fromLatin1(c.selected));
            }
        }
    }

    void aChangeOfTheSectionsRefreshesTheList() {
        StoredCatalogue catalogue;
        Fixture f;
        std::atomic<int> checks = 0;
        ProblemsPanel* panel = PanelOf(f, &checks);
        QVERIFY(panel);
        f.OpenText("smb.conf", kConf);
        QTRY_VERIFY(!panel->Checking());
        QCOMPARE(panel->Findings().size(), std::size_t(4));
        f.form->CurrentDocument().DeleteService("data");
        f.form->Services()->FillServiceList();  // as the service commands do after their change
        // Waiting for the second check to start comes first. Checking() is still false from the
        // first one, so testing it alone could succeed before the refresh had begun.
        QTRY_COMPARE(checks.load(), 2);
        QTRY_VERIFY(!panel->Checking());
        QCOMPARE(panel->Findings().size(), std::size_t(1));
        QVERIFY(panel->Findings()[0].Message.rfind("testparm: ", 0) == 0);
    }

    // A scan or a check that throws is a note of the panel; the program goes on, and what the other
    // found is listed.
    void aScanOrCheckThatThrowsIsANoteAndTheOtherIsListed() {
        StoredCatalogue catalogue;
        const struct {
            const char* name;
            bool scanThrows;
            const char* note;
            std::size_t listed;  // of kConf: testparm's one warning, or our three
        } cases[] = {
            {"scan", true, "the file could not be scanned for problems: out of memory", 1},
            {"check", false, "Samba's testparm could not check the file: out of memory", 3},
        };
        for (const auto& c : cases) {
            // A new window for each case, so that the throwing scanner of the first does not reach
            // the second. The half that is not replaced keeps its working version and has to
            // deliver its findings.
            Fixture f;
            ProblemsPanel* panel = PanelOf(f);
            QVERIFY(panel);
            if (c.scanThrows)
                panel->SetScanner([](const std::string&, const vellicor::ParameterCatalogue&) -> std::vector<vellicor::Finding> {
                    throw std::runtime_error("out of memory");
                });
            else
                panel->SetChecker([](const std::string&, const std::string&) -> vellicor::ConfigurationCheck {
                    throw std::runtime_error("out of memory");
                });
            f.OpenText("smb.conf", kConf);
            // Both flags must fall although one of the two threw. A flag left standing would keep
            // the panel busy for good.
            QTRY_VERIFY(!panel->Scanning() && !panel->Checking());
            const QString summary = f.Control<QLabel>("ProblemsSummary")->text();
            // The inner parentheses make ": " + summary a QString first; two plain C strings could
            // not be added.
            QVERIFY2(summary.contains(QString::fromLatin1(c.note)), qPrintable(c.name + (": " + summary)));
            QCOMPARE(panel->Findings().size(), c.listed);
            QVERIFY(f.Errors().empty());
        }
    }

    // The panel shows it is busy while the scan or the check is out, and stops when both are in.
    void theBusyIndicatorMovesWhileTheCheckIsOut() {
        StoredCatalogue catalogue;
        // Declared before the fixture, while the guard is declared after it. When a check fails
        // and the test returns early, the guard sets the flag first, then the window ends, and the
        // flag goes last, so the waiting checker can still read it.
        std::atomic<bool> release = false;
        Fixture f;
        const ScopeGuard released([&release] { release = true; });  // a failed check must not hang the panel's end
        ProblemsPanel* panel = PanelOf(f);
        QVERIFY(panel);
        panel->SetChecker([&release](const std::string&, const std::string&) {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return vellicor::ConfigurationCheck{};
        });
        f.OpenText("smb.conf", kConf);
        auto* busy = f.Control<QWidget>("ProblemsBusy");
        // The scan can finish while the check is held back, which shows that the two run
        // independently and that one of them is enough to keep the indicator on.
        QTRY_VERIFY(!panel->Scanning());
        QVERIFY(panel->Checking());
        // isVisibleTo asks whether the indicator would show if the panel did, so the result does
        // not depend on the panel being on the screen.
        QVERIFY(busy->isVisibleTo(panel));
        release = true;
        QTRY_VERIFY(!panel->Checking());
        QVERIFY(!busy->isVisibleTo(panel));
    }

    // Open returns before the scan and the check: what they answer for text changed since is never listed.
    void answersForTextChangedSinceAreNeverListed() {
        StoredCatalogue catalogue;
        Fixture f;
        ProblemsPanel* panel = PanelOf(f);
        QVERIFY(panel);
        // The answer carries the size of the text it read, so a message tells which state of the
        // document it belongs to. The text without [data] is shorter, so the two answers cannot be
        // mistaken for each other.
        panel->SetChecker([](const std::string& bytes, const std::string&) {
            vellicor::ConfigurationCheck check;
            check.Warnings.push_back({"WARNING: read " + std::to_string(bytes.size()) + " bytes", 0});
            return check;
        });
        f.OpenText("smb.conf", kConf);
        QTRY_VERIFY(!panel->Checking());
        QVERIFY(!panel->Findings().empty());
        QStringList listed;  // every message of every listing from here on
        int listings = 0;
        // Collected at each signal and not just at the end: a stale finding that was listed for a
        // moment and then replaced would otherwise go unseen.
        connect(panel, &ProblemsPanel::FindingsListed, this, [&] {
            ++listings;
            for (const vellicor::Finding& found : panel->Findings()) listed << QString::fromStdString(found.Message);
        });
        // The first refresh's scan and check are still out when the text changes and the panel refreshes.
        panel->Refresh();
        // Refresh empties the list and marks the scan as running before it returns, so old
        // findings are gone while the new ones are on their way.
        QVERIFY(panel->Scanning() && panel->Findings().empty());
        f.form->CurrentDocument().DeleteService("data");
        panel->Refresh();
        QTRY_VERIFY(!panel->Scanning() && !panel->Checking());
        const std::string now = f.form->CurrentDocument().OutputBytes();
        const QString answer = QStringLiteral("testparm: read %1 bytes").arg(now.size());
        QVERIFY(listings >= 1);
        // removeAll takes the expected answer out and returns how often it was there. Once is
        // right, and anything left over came from the text before the deletion.
        QCOMPARE(listed.removeAll(answer), qsizetype(1));
        QCOMPARE(listed, QStringList());  // nothing of the text before: no "writeble", no other size
        QCOMPARE(panel->Findings().size(), std::size_t(1));
        QVERIFY(f.Errors().empty());
    }
};

// The moc output is included below the class because a Q_OBJECT class defined in a .cpp file has
// no header for it to go with.
VELLICOR_UI_TEST(MainProblemsTest)
#include "ui_main_problems.moc"
