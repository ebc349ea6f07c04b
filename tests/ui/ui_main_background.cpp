// What the main window runs as background jobs: testparm's check of the problems panel, which a
// closing window kills at once, and Save's run of testparm, while which the window goes on.
#include <QLineEdit>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "ProblemsPanel.h"
#include "SambaPrograms.h"
#include "ServerSaveSteps.h"
#include "TestProcesses.h"
#include "ui_main_fixture.h"

using namespace main_test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kConf = "[global]\n   workgroup = HOME\n\n[data]\n   path = /srv/data\n";

// A testparm that, asked to check a file (as the window asks), runs what check says; anything else it
// is asked fails.
std::string CheckingTestparm(const std::string& check) {
    return "case \"$*\" in *--suppress-prompt*) " + check + ";; esac\nexit 1\n";
}

} // namespace

class MainBackgroundTest : public QObject {
    Q_OBJECT
private slots:
    void closingTheWindowStopsARunningCheckAtOnce() {
        ui_test::StoredCatalogue catalogue;
        const vellicor::samba::StandInsOnPath programs;
        const std::string pidFile = programs.Folder() + "/checking";
        programs.Add("testparm", CheckingTestparm("sleep 30 & echo $! > '" + pidFile + "'; wait"));
        Fixture f;
        auto* panel = f.form->findChild<ProblemsPanel*>("ProblemsPanel");
        QVERIFY(panel);
        f.OpenText("smb.conf", kConf);
        QTRY_VERIFY_WITH_TIMEOUT(!ReadBytes(pidFile).empty(), 10000);
        QVERIFY(panel->Checking());
        const pid_t sleeping = std::stoi(ReadBytes(pidFile));
        QVERIFY(vellicor::processes::Running(sleeping));

        const auto start = Clock::now();
        QVERIFY(f.form->close());
        f.form.reset();
        TheMainWindow = nullptr;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        QVERIFY2(took < 1s, qPrintable(QStringLiteral("the window took %1 ms to close").arg(took.count())));
        QVERIFY(vellicor::processes::EndsWithin(sleeping, 1s));  // what testparm started went with it
        QVERIFY(f.Errors().empty());
    }

    // testparm's check of a save runs while the window paints and its timers fire, and after a moment
    // the window says what it waits for.
    void theWindowGoesOnWhileSaveRunsTestparm() {
        ui_test::StoredCatalogue catalogue;
        const vellicor::samba::StandInsOnPath programs;
        programs.Add("testparm", CheckingTestparm("sleep 1; echo 'Loaded services file OK.' >&2; exit 0"));
        Fixture f;
        const std::string path = f.OpenText("smb.conf", kConf);
        f.form->CurrentDocument().CreateService("extra");

        bool timerFired = false, savedByThen = true, busyShown = false;
        QTimer::singleShot(100, f.form.get(), [&] {
            timerFired = true;
            savedByThen = ReadBytes(path) != kConf;
        });
        QTimer::singleShot(900, f.form.get(), [&] {
            auto* busy = f.form->findChild<QProgressDialog*>("busyNote");
            busyShown = busy && busy->isVisible() && busy->labelText().contains(QString::fromStdString(path));
        });
        f.Control<QAction>("saveAction")->trigger();
        QVERIFY(timerFired);
        QVERIFY(!savedByThen);
        QVERIFY(busyShown);
        QVERIFY(ReadBytes(path).find("[extra]") != std::string::npos);
        QVERIFY(!f.form->CurrentDocument().Modified());
        auto* busy = f.form->findChild<QProgressDialog*>("busyNote");
        QVERIFY(!busy || !busy->isVisible());
        QVERIFY(f.Errors().empty());
    }

    // Samba's reload after a save (smbcontrol, perhaps through pkexec) runs while the window goes on.
    void theWindowGoesOnWhileSambaReloads() {
        ui_test::StoredCatalogue catalogue;
        const vellicor::samba::StandInsOnPath programs;
        programs.Add("testparm", CheckingTestparm("echo 'Loaded services file OK.' >&2; exit 0"));
        std::atomic<bool> reloading = false, reloaded = false;
        vellicor::ServerSaveSeams seams;
        seams.IsServerFile = [](const std::string&) { return true; };
        seams.ReloadAvailable = [] { return true; };
        seams.AskReload = [](const QString&, bool&) { return true; };
        seams.Reload = [&](const std::string&) {
            reloading = true;
            std::this_thread::sleep_for(800ms);
            reloaded = true;
            return vellicor::ReloadResult{true, ""};
        };
        vellicor::SetServerSaveSeams(seams);
        const ui_test::ScopeGuard restore([] { vellicor::SetServerSaveSeams({}); });
        Fixture f;
        const std::string path = f.OpenText("smb.conf", kConf);
        f.form->CurrentDocument().CreateService("extra");
        bool firedDuringReload = false, noteShown = false;
        auto watch = std::make_shared<QTimer>();
        connect(watch.get(), &QTimer::timeout, f.form.get(), [&] {
            if (reloading && !reloaded) firedDuringReload = true;
            for (QWidget* widget : QApplication::allWidgets())  // a note of the active window, if any
                if (auto* note = qobject_cast<QProgressDialog*>(widget); note && note->objectName() == "busyNote")
                    noteShown = noteShown || (note->isVisible() && note->labelText().contains("Reloading Samba"));
        });
        watch->start(20);
        f.Control<QAction>("saveAction")->trigger();
        watch->stop();
        QVERIFY(reloaded);
        QVERIFY(firedDuringReload);
        QVERIFY(noteShown);
        QVERIFY(f.Control<QStatusBar>("StatusBar")->currentMessage().contains("Samba reloaded"));
        QVERIFY(f.Errors().empty());
    }

    // What the save throws in its thread comes back as the window's error box, naming the file.
    void aSaveThatFailsInItsThreadIsAnErrorBox() {
        ui_test::StoredCatalogue catalogue;
        const vellicor::samba::StandInsOnPath programs;
        programs.Add("testparm", CheckingTestparm("echo 'Loaded services file OK.' >&2; exit 0"));
        Fixture f;
        const std::string path = f.OpenText("smb.conf", kConf);
        f.form->CurrentDocument().CreateService("extra");
        // The target becomes a folder: the save finds no regular file to replace.
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);
        f.Control<QAction>("saveAction")->trigger();
        QCOMPARE(f.Errors().size(), std::size_t(1));
        QVERIFY2(f.Errors()[0].contains(QString::fromStdString(path)), qPrintable(f.Errors()[0]));
        QVERIFY(f.form->CurrentDocument().Modified());
    }
};

VELLICOR_UI_TEST(MainBackgroundTest)
#include "ui_main_background.moc"
