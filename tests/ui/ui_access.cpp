// The Access page of the section editor and the "Who can use what" window, on a machine the test
// describes: alice is in staff, bob is not; both are Samba's users; only staff may write the folders.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "AccessMatrixDialog.h"
#include "AccessPage.h"
#include "AccessSeams.h"
#include "AllParametersModel.h"
#include "AllParametersView.h"
#include "ui_services_fixture.h"

using namespace services_test;

namespace {

// Tests the access page and the matrix through their widgets, while accounts, groups and folder
// rights come from a fake system instead of the machine that runs the tests. init() registers a
// maker that builds a new TestMachine when asked, and cleanup() takes the maker away after the
// test. A test opens a configuration text in a Fixture, asks its question in the modal editor or
// the matrix window, waits until the answer has arrived, and then reads tables and labels.
class TestMachine : public vellicor::AccessSystem {
public:
    // Bob's empty home folder is what the [homes] tests turn on. A name not listed, such as carol
    // in the matrix test, has no account at all.
    std::optional<vellicor::SystemUser> User(const std::string& name) override {
        if (name == "alice") return vellicor::SystemUser{"alice", 1001, 1001, "/home/alice"};
        if (name == "bob") return vellicor::SystemUser{"bob", 1002, 1002, ""};
        if (name == "nobody") return vellicor::SystemUser{"nobody", 65534, 65534, ""};
        return std::nullopt;
    }
    std::vector<std::string> GroupNamesOf(const vellicor::SystemUser& user) override {
        return user.Name == "alice" ? std::vector<std::string>{"alice", "staff"} : std::vector<std::string>{user.Name};
    }
    // 2000 stands for staff in this method, GroupId(), GroupName() and the write test of Folder().
    // Change it in one of them and alice loses write access or staff loses its name.
    std::vector<unsigned> GroupIdsOf(const vellicor::SystemUser& user) override {
        return user.Name == "alice" ? std::vector<unsigned>{1001, 2000} : std::vector<unsigned>{user.Gid};
    }
    std::optional<unsigned> GroupId(const std::string& name) override {
        return name == "staff" ? std::optional<unsigned>(2000) : std::nullopt;
    }
    std::string GroupName(unsigned gid) override { return gid == 2000 ? "staff" : gid == 1001 ? "alice" : "bob"; }
    std::optional<std::set<std::string>> SambaUsers() override { return std::set<std::string>{"alice", "bob"}; }
    // The path is ignored: any folder exists and can be entered and read by anyone, and writing
    // takes group 2000. That matches mode 0775 with group staff: 7 lets the group write, 5 leaves
    // others reading and entering.
    vellicor::FolderAnswer Folder(const std::string&, const vellicor::AccessIdentity& who) override {
        vellicor::FolderAnswer answer;
        answer.Exists = answer.IsFolder = answer.Traverse = answer.Read = true;
        answer.Write = std::find(who.Groups.begin(), who.Groups.end(), 2000u) != who.Groups.end();
        answer.Owner = "root";
        answer.Group = "staff";
        answer.Mode = 0775;
        return answer;
    }
};

// A share for each kind of limit: data by its list of users, team by folder rights alone, public
// by the default of read only, with guests let in. The line numbers count too: "valid users" is
// the sixth line, which the first test expects as ":6".
const std::string Shares =
    "[global]\n"
    "   map to guest = bad user\n"
    "[data]\n"
    "   path = /srv/data\n"
    "   read only = no\n"
    "   valid users = alice\n"
    "[team]\n"
    "   path = /srv/team\n"
    "   read only = no\n"
    "[public]\n"
    "   path = /srv/public\n"
    "   guest ok = yes\n";

struct Step {
    QString verdict, step, line;
};

// Copies the texts out, so the result outlives the rows of the tree. The order is kept: index i of
// the vector is top-level row i.
std::vector<Step> StepsOf(QWidget* page) {
    std::vector<Step> steps;
    auto* view = ui_test::Control<QTreeWidget>(page, "accessSteps");
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = view->topLevelItem(i);
        steps.push_back({item->text(0), item->text(1), item->text(3)});
    }
    return steps;
}

// The spy is connected before the click, so the answer cannot slip past it. The name is typed, not
// picked, so it need not be in the list.
void ExplainFor(AccessPage* page, const QString& user) {
    QSignalSpy explained(page, &AccessPage::Explained);
    ui_test::Control<QComboBox>(page, "accessUser")->setEditText(user);
    ui_test::Control<QPushButton>(page, "accessExplain")->click();
    // wait() counts a signal that arrives while it runs. The page therefore has to answer from the
    // event loop after click() has returned; an answer emitted inside click() would end in a
    // timeout.
    QVERIFY(explained.wait(10000));
}

// Always leaves by Abort. A QVERIFY that fails inside work returns from work alone, so the click
// still follows and the dialog does not stay open. The final check on shown fails a test whose
// editor never came up, which would otherwise pass with none of its checks run.
void Modify(Fixture& f, const std::string& service, const std::function<void(SectionEditorDialog*)>& work) {
    f.Select(service);
    bool shown = false;
    WhenModal([&](QWidget* dialog) {
        shown = dialog == SectionEditor;
        work(SectionEditor);
        ui_test::Control<QPushButton>(SectionEditor, "abortButton")->click();
    });
    f.form->Services()->ModifyService();
    QVERIFY(shown);
}

} // namespace

class AccessWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        vellicor::SetAccessSystemMaker([](const std::string&, bool) { return std::make_unique<TestMachine>(); });
    }
    void cleanup() { vellicor::SetAccessSystemMaker(nullptr); }

    void aRefusedUserSeesTheStepAndTheLineThatRefusedAndAClickShowsTheParameter() {
        Fixture f;
        f.Open(Shares);
        const std::string source = f.Folder() + "smb.conf";
        Modify(f, "data", [&](SectionEditorDialog* editor) {
            auto* page = ui_test::Control<AccessPage>(editor, "accessPage");
            ExplainFor(page, QStringLiteral("bob"));
            const std::vector<Step> steps = StepsOf(page);
            const auto refused = std::find_if(steps.begin(), steps.end(), [](const Step& s) { return s.verdict == "refused"; });
            QVERIFY(refused != steps.end());
            QCOMPARE(refused->step, QStringLiteral("valid users"));
            // The line is the opened file's, not its working copy's.
            QCOMPARE(refused->line, QString::fromStdString(source) + QStringLiteral(":6"));
            QVERIFY(ui_test::Control<QLabel>(page, "accessSummary")->text().startsWith(QStringLiteral("Connect: no")));

            auto* view = ui_test::Control<QTreeWidget>(page, "accessSteps");
            auto* tabs = ui_test::Control<QTabWidget>(editor, "tabs");
            // StepsOf() keeps the tree's order, so the distance from the start is the row to
            // activate.
            const int row = static_cast<int>(refused - steps.begin());
            // Emitted by hand because the platform's style decides whether a single or a double
            // click activates an item.
            emit view->itemActivated(view->topLevelItem(row), 0);
            auto* all = ui_test::Control<AllParametersView>(editor, "AllParametersView");
            QCOMPARE(tabs->currentWidget(), all);
            auto* table = ui_test::Control<QTableView>(all, "ParameterTable");
            QCOMPARE(table->currentIndex().siblingAtColumn(AllParametersModel::NameColumn).data().toString(),
                     QStringLiteral("valid users"));
        });
    }

    void anAllowedUserSeesEveryStepAllowed() {
        Fixture f;
        f.Open(Shares);
        Modify(f, "team", [&](SectionEditorDialog* editor) {
            auto* page = ui_test::Control<AccessPage>(editor, "accessPage");
            // The users to choose from: the guest, then Samba's.
            auto* users = ui_test::Control<QComboBox>(page, "accessUser");
            // Retried, since the list may be filled after the page has opened.
            QTRY_VERIFY(users->findText(QStringLiteral("alice")) >= 0);
            QVERIFY(users->findText(QStringLiteral("guest")) >= 0);
            ExplainFor(page, QStringLiteral("alice"));
            // The step's name is joined to the verdict so that a failure tells which step was not
            // allowed.
            for (const Step& step : StepsOf(page)) QCOMPARE(step.verdict + " " + step.step, QStringLiteral("allowed ") + step.step);
            // [team] sets no masks, so 0744 and 0755 are Samba's defaults for create mask and
            // directory mask.
            QCOMPARE(ui_test::Control<QLabel>(page, "accessSummary")->text(),
                     QStringLiteral("Connect: yes, read: yes, write: yes, as alice:alice; new files 0744, new folders 0755"));
        });
    }

    void theMatrixHasEveryShareByEveryUserAndTheFilterNarrowsIt() {
        Fixture f;
        f.Open(Shares);
        AccessMatrixDialog dialog;
        QSignalSpy filled(&dialog, &AccessMatrixDialog::Filled);
        dialog.ShowFile(f.Folder() + "smb.conf", f.form->CurrentDocument().WorkFile(), {"alice", "bob", "carol"});
        QVERIFY(filled.wait(10000));
        auto* table = ui_test::Control<QTableWidget>(&dialog, "matrixTable");
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->columnCount(), 3);
        QStringList cells;
        for (int r = 0; r < 3; ++r) {
            QStringList row{table->verticalHeaderItem(r)->text()};
            for (int c = 0; c < 3; ++c) row << table->item(r, c)->text();
            cells << row.join(QLatin1Char(' '));
        }
        // The columns are alice, bob and carol. On data, valid users lets in alice alone. On team,
        // alice writes through staff, bob can just read the folder, and carol, mapped to guest as
        // an unknown user, is kept out because guests are not allowed. On public the guest may
        // enter, and read only, on by default, holds all three to reading.
        QCOMPARE(cells, QStringList({"data write none none", "team write read none", "public read read read"}));
        QVERIFY(table->item(0, 1)->toolTip().contains(QStringLiteral("valid users")));

        auto* filter = ui_test::Control<QLineEdit>(&dialog, "matrixFilter");
        // "tea" is part of a share's name and of no user's, so rows are hidden and the columns
        // stay. "bob" below does the reverse.
        filter->setText(QStringLiteral("tea"));
        QVERIFY(table->isRowHidden(0) && !table->isRowHidden(1) && table->isRowHidden(2));
        for (int c = 0; c < 3; ++c) QVERIFY(!table->isColumnHidden(c));
        filter->setText(QStringLiteral("bob"));
        QVERIFY(!table->isRowHidden(0) && table->isColumnHidden(0) && !table->isColumnHidden(1));
        filter->clear();
        QVERIFY(!table->isRowHidden(0) && !table->isColumnHidden(0));
    }

    // The page of [homes] answers for the chosen user's home share, which smbd makes from it.
    void theHomesPageAnswersForTheUsersOwnHomeShare() {
        Fixture f;
        // %S is the name of the share, and a home share is named after its user, so the list of
        // valid users becomes alice for alice.
        f.Open("[homes]\n   read only = no\n   valid users = %S\n");
        Modify(f, "homes", [&](SectionEditorDialog* editor) {
            auto* page = ui_test::Control<AccessPage>(editor, "accessPage");
            ExplainFor(page, QStringLiteral("alice"));
            std::vector<Step> steps = StepsOf(page);
            auto share = std::find_if(steps.begin(), steps.end(), [](const Step& s) { return s.step == "share"; });
            QVERIFY(share != steps.end());
            QCOMPARE(share->verdict, QStringLiteral("allowed"));
            const auto valid = std::find_if(steps.begin(), steps.end(), [](const Step& s) { return s.step == "valid users"; });
            QVERIFY(valid != steps.end());
            QCOMPARE(valid->verdict, QStringLiteral("allowed"));  // %S is alice
            ExplainFor(page, QStringLiteral("bob"));  // bob has no home folder
            // The assignment invalidates the iterators into the old steps, so the share step has
            // to be searched for again.
            steps = StepsOf(page);
            share = std::find_if(steps.begin(), steps.end(), [](const Step& s) { return s.step == "share"; });
            QVERIFY(share != steps.end());
            QCOMPARE(share->verdict, QStringLiteral("refused"));
        });
    }

    // The session's name is the username map's: bob, mapped to alice, gets alice's home share.
    void theHomesPageMapsTheNameFirst() {
        QTemporaryDir folder;
        const QString map = folder.filePath(QStringLiteral("users.map"));
        QFile file(map);
        // In a username map the server's name stands on the left and the client's names on the
        // right: who connects as bob becomes alice.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("alice = bob\n") > 0);
        // Closing flushes the buffered line to disk before the page reads the map.
        file.close();
        Fixture f;
        f.Open("[global]\n   username map = " + map.toStdString() + "\n[homes]\n   read only = no\n   valid users = %S\n");
        Modify(f, "homes", [&](SectionEditorDialog* editor) {
            auto* page = ui_test::Control<AccessPage>(editor, "accessPage");
            ExplainFor(page, QStringLiteral("bob"));  // bob alone has no home folder
            const std::vector<Step> steps = StepsOf(page);
            const auto share = std::find_if(steps.begin(), steps.end(), [](const Step& s) { return s.step == "share"; });
            QVERIFY(share != steps.end());
            QCOMPARE(share->verdict, QStringLiteral("allowed"));
        });
    }

    void theServicesMenuOpensTheMatrix() {
        Fixture f;
        f.Open(Shares);
        auto* action = f.Control<QAction>("accessMatrixAction");
        QVERIFY(f.Control<QMenu>("serviceMenu")->actions().contains(action));
        QVERIFY(action->isEnabled());
        action->trigger();
        // The window is still there after trigger() has returned, so it opens without blocking.
        // Its rows come later, hence the retry on the row count.
        auto* dialog = f.form->findChild<AccessMatrixDialog*>();
        QVERIFY(dialog);
        QTRY_COMPARE(ui_test::Control<QTableWidget>(dialog, "matrixTable")->rowCount(), 3);
        dialog->close();
    }
};

VELLICOR_UI_TEST(AccessWindowsTest)
#include "ui_access.moc"
