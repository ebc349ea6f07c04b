// The main window's steps around saving the server's file: the "Save as administrator" question when the
// user may not replace the file, with the elevation behind a seam (a stand-in copies the bytes as the
// helper would), and the "Reload Samba" offer after a save, with a stand-in reload.
#include <QLineEdit>
#include <QStatusBar>

#include "ServerSaveSteps.h"
#include "ui_main_fixture.h"

using namespace main_test;

namespace {

// The starting text of both tests. Edits change only the workgroup from W, so any difference from
// these bytes means a save wrote the file.
const std::string kConf = "[global]\n   workgroup = W\n[data]\n   path = /srv\n";

struct SeamsScope {
    explicit SeamsScope(vellicor::ServerSaveSeams seams) { vellicor::SetServerSaveSeams(std::move(seams)); }
    ~SeamsScope() { vellicor::SetServerSaveSeams({}); }
};

// With `/bin/sh -c script pkexec`, the word after the script becomes $0, so the arguments the save
// appends start at $1.
vellicor::AdministratorSaveOptions Elevation(std::vector<std::string> command) {
    vellicor::AdministratorSaveOptions options;
    options.Elevation = std::move(command);
    options.Helper = "/bin/true";  // the stand-in does the helper's work itself
    options.Limit = std::chrono::seconds(20);
    return options;
}

} // namespace

class MainServerSaveTest : public QObject {
    Q_OBJECT
private slots:
    void aFileTheUserMayNotWriteIsSavedAsAdministratorOnlyOnYes() {
        struct Case {
            const char* what;
            vellicor::MsgResult answer;
            std::vector<std::string> elevation;
            bool written;
            const char* errorSays;  // nullptr: no error box
        };
        // $1 is the helper, $2 the bytes to write, $3 the target.
        const Case cases[] = {
            {"No", vellicor::MsgResult::No, {"/bin/sh", "-c", "exit 99", "pkexec"}, false, nullptr},
            {"Yes, granted", vellicor::MsgResult::Yes, {"/bin/sh", "-c", "cat \"$2\" > \"$3\"", "pkexec"}, true, nullptr},
            {"Yes, cancelled", vellicor::MsgResult::Yes, {"/bin/sh", "-c", "exit 126", "pkexec"}, false, "cancelled"},
            {"Yes, no pkexec", vellicor::MsgResult::Yes, {"/nonexistent/pkexec"}, false, "pkexec is not installed"},
        };
        // Exit status 126 is what pkexec gives when its authentication dialog is dismissed. The
        // last row names a program that does not exist, so there the start itself fails.
        for (const Case& c : cases) {
            vellicor::ServerSaveSeams seams;
            seams.CanWriteDirectly = [](const std::string&) { return false; };
            seams.Elevation = Elevation(c.elevation);
            // Keeps the reload offer out, so the boxes counted below are just the question and a
            // possible error.
            seams.IsServerFile = [](const std::string&) { return false; };
            const SeamsScope scope(seams);
            Fixture f;
            const std::string source = f.Path("smb.conf");
            WriteBytes(source, kConf);
            f.OpenFile(source);
            f.Control<QLineEdit>("workgroup")->setText("CHANGED");
            // Drops boxes from opening the file, so that index 0 is the first one the save shows.
            f.asked.clear();
            f.answers.push_back(c.answer);
            f.Control<QAction>("saveAction")->trigger();
            QVERIFY2(!f.asked.empty() && f.asked[0].caption == "Save as administrator", c.what);
            QVERIFY2(f.asked[0].text.contains(QString::fromStdString(source)), c.what);
            QVERIFY2((ReadBytes(source) != kConf) == c.written, c.what);
            QVERIFY2(f.form->CurrentDocument().Modified() == !c.written, c.what);
            if (c.errorSays) {
                // An error box is recorded in the same list as the questions, hence second after
                // the administrator question.
                QVERIFY2(f.asked.size() == 2 && f.asked[1].text.contains(c.errorSays), c.what);
                QVERIFY2(f.asked[1].text.contains("your changes are still open"), c.what);
            } else {
                QVERIFY2(f.asked.size() == 1, c.what);
            }
        }
    }

    // Each row saves twice, to tell a remembered answer from a repeated one. "Yes, always" asks at
    // the first save only but reloads after both: 1 question, 2 reloads.
    void aSaveOfTheServersFileOffersAReloadRememberedOnRequest() {
        struct Case {
            const char* what;
            bool available;
            bool answer, dontAskAgain;
            int asked, reloads;  // over two saves
        };
        const Case cases[] = {
            {"no smbcontrol", false, true, false, 0, 0},
            {"No", true, false, false, 2, 0},
            {"Yes", true, true, false, 2, 2},
            {"Yes, always", true, true, true, 1, 2},
            {"No, never ask", true, false, true, 1, 0},
        };
        for (const Case& c : cases) {
            // New for each row: an answer remembered under "Yes, always" would otherwise keep "No,
            // never ask" from asking its one question.
            const ui_test::PrivateSettings settings;
            // Declared before the scope because the seams hold references to these counters and
            // must be removed first.
            int asked = 0, reloads = 0;
            vellicor::ServerSaveSeams seams;
            seams.IsServerFile = [](const std::string&) { return true; };
            seams.ReloadAvailable = [&] { return c.available; };
            seams.AskReload = [&](const QString&, bool& dontAskAgain) {
                ++asked;
                dontAskAgain = c.dontAskAgain;
                return c.answer;
            };
            seams.Reload = [&](const std::string&) {
                ++reloads;
                // The reload reports failure on purpose: the document must still count as saved,
                // with the reason shown in the status bar.
                return vellicor::ReloadResult{false, "Samba was not reloaded: smbd is not running"};
            };
            const SeamsScope scope(seams);
            Fixture f;
            const std::string source = f.Path("smb.conf");
            WriteBytes(source, kConf);
            f.OpenFile(source);
            // Two different values, so the second save also has an edit to write.
            for (const char* workgroup : {"ONE", "TWO"}) {
                f.Control<QLineEdit>("workgroup")->setText(workgroup);
                f.Control<QAction>("saveAction")->trigger();
                QVERIFY2(!f.form->CurrentDocument().Modified(), c.what);
            }
            QVERIFY2(asked == c.asked, c.what);
            QVERIFY2(reloads == c.reloads, c.what);
            if (c.reloads)
                QVERIFY2(f.Control<QStatusBar>("StatusBar")->currentMessage().contains("smbd is not running"), c.what);
        }
    }
};

VELLICOR_UI_TEST(MainServerSaveTest)
#include "ui_main_server_save.moc"
