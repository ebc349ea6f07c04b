// The window on a file of another machine, through a private sshd on 127.0.0.1 (LiveSshd.h) started
// once for the program, whose remote side is this build's vellicor-conf: an open names the host in
// the caption and the status bar and a save goes to the remote file; an unknown host key is shown
// with its fingerprint and remembered only when confirmed; a lost connection keeps the edits.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QStatusBar>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "LiveSshd.h"
#include "OpenRemoteDialog.h"
#include "RemoteCatalogue.h"
#include "TempFolders.h"
#include "TestProcesses.h"
#include "ui_services_fixture.h"

using namespace services_test;

namespace {

const std::string Original = "[global]\n   workgroup = WG\n\n[data]\n   path = /srv/data\n";

} // namespace

class MainRemoteTest : public QObject {
    Q_OBJECT
    std::unique_ptr<vellicor::testfiles::TempFolder> folder_;
    std::unique_ptr<live_sshd::Server> server_;
    std::string file_;

    std::filesystem::path Root() const { return folder_->Path(); }
    QString Url() const { return QString::fromStdString("ssh://127.0.0.1:" + std::to_string(server_->Port()) + file_); }
    QString Host() const { return QString::fromStdString("127.0.0.1:" + std::to_string(server_->Port())); }

    // No master connection outlives the window that opened it.
    void ExpectNoMasterLeft() {
        const auto left = vellicor::processes::LeftNaming((Root() / "tmp").string());
        QVERIFY2(left.empty(), vellicor::processes::Describe(left).c_str());
    }

private slots:
    void initTestCase() {
        folder_ = std::make_unique<vellicor::testfiles::TempFolder>("vellicor-ui-ssh");
        for (const char* sub : {"sshd", "tmp", "cache", "srv"}) std::filesystem::create_directories(Root() / sub);
        server_ = std::make_unique<live_sshd::Server>(Root() / "sshd");
        if (!server_->Start({"TMPDIR=" + (Root() / "tmp").string()}))
            QSKIP(("sshd cannot start here: " + server_->Why()).c_str());
        ::setenv("VELLICOR_SSH_COMMAND", server_->SshCommand().c_str(), 1);
        ::setenv("VELLICOR_REMOTE_CONF", VELLICOR_CONF, 1);
        ::setenv("XDG_CACHE_HOME", (Root() / "cache").string().c_str(), 1);
        ::setenv("TMPDIR", (Root() / "tmp").string().c_str(), 1);
        file_ = (Root() / "srv/smb.conf").string();
    }
    void init() {
        server_->TrustHostKey(true);
        WriteBytes(file_, Original);
    }
    void cleanupTestCase() {
        server_.reset();
        folder_.reset();
    }

    void anOpenNamesTheHostAndASaveGoesToTheRemoteFile() {
        {
            Fixture f;
            f.form->OpenPath(Url());
            QVERIFY2(f.form->windowTitle().startsWith("smb.conf on " + Host()), qPrintable(f.form->windowTitle()));
            QCOMPARE(f.Control<QStatusBar>("StatusBar")->currentMessage(), Url() + " loaded.");
            // The remote Samba's parameters were asked there, and kept for the host.
            const std::string hostCache = vellicor::RemoteCacheFolder(*vellicor::ParseSshTarget(Url().toStdString()));
            QVERIFY2(hostCache.rfind((Root() / "cache").string(), 0) == 0 && std::filesystem::is_directory(hostCache),
                     hostCache.c_str());
            f.form->CurrentDocument().CreateService("afar");
            f.form->CurrentDocument().SetModified();
            f.Control<QAction>("saveAction")->trigger();
            QVERIFY2(f.asked.empty(), f.asked.empty() ? "" : qPrintable(f.asked[0].text));
            // The remote Samba checked it: its warning of the share without a path is in the status bar.
            QCOMPARE(f.Control<QStatusBar>("StatusBar")->currentMessage(),
                     Url() + " saved. On " + Host() + ": warning: " + QString::fromStdString(file_) +
                         " line 7: No path in service afar - making it unavailable!");
            QCOMPARE(QString::fromStdString(ReadBytes(file_)), QString::fromStdString(Original + "\n[afar]\n"));
            QVERIFY(!f.form->CurrentDocument().Modified());
            // A second save of the same document is made over what the first wrote.
            f.form->CurrentDocument().CreateService("again");
            f.form->CurrentDocument().SetModified();
            f.Control<QAction>("saveAction")->trigger();
            QVERIFY2(f.asked.empty(), f.asked.empty() ? "" : qPrintable(f.asked[0].text));
            QCOMPARE(QString::fromStdString(ReadBytes(file_)), QString::fromStdString(Original + "\n[afar]\n\n[again]\n"));
            // The host is offered at the next Open remote.
            QCOMPARE(OpenRemoteDialog::RecentHosts(), QStringList{Host()});
        }
        ExpectNoMasterLeft();
    }

    void anUnknownHostKeyIsShownAndRememberedOnlyWhenConfirmed() {
        server_->TrustHostKey(false);
        {
            Fixture f;
            f.answers = {vellicor::MsgResult::No};
            bool refused = false;
            try {
                f.form->OpenPath(Url());
            } catch (const vellicor::Error& error) {
                refused = std::string(error.what()).find("is not known") != std::string::npos;
            }
            QVERIFY(refused);
            QCOMPARE(int(f.asked.size()), 1);
            QVERIFY2(f.asked[0].text.contains("SHA256:") && f.asked[0].text.contains("ED25519"), qPrintable(f.asked[0].text));
            QCOMPARE(ReadBytes(server_->KnownHosts()), std::string());

            f.answers = {vellicor::MsgResult::Yes};
            f.form->OpenPath(Url());
            QVERIFY2(f.form->windowTitle().startsWith("smb.conf on " + Host()), qPrintable(f.form->windowTitle()));
            QVERIFY(ReadBytes(server_->KnownHosts()).find("[127.0.0.1]:" + std::to_string(server_->Port()) +
                                                          " ssh-ed25519 ") != std::string::npos);
        }
        ExpectNoMasterLeft();
    }

    void theDialogGivesTheFileOfItsFieldsAndOnlyOneSshCanReach() {
        ui_test::PrivateSettings settings;
        OpenRemoteDialog::RememberHost("ssh://admin@files:2222/etc/samba/smb.conf");
        OpenRemoteDialog dialog;
        auto* host = dialog.findChild<QComboBox*>("host");
        QVERIFY(host);
        QCOMPARE(host->count(), 1);
        host->textActivated(host->itemText(0));
        QCOMPARE(dialog.findChild<QLineEdit*>("user")->text(), QStringLiteral("admin"));
        QCOMPARE(dialog.Location(), QStringLiteral("ssh://admin@files:2222/etc/samba/smb.conf"));
        dialog.findChild<QLineEdit*>("path")->setText("/srv/it's a.conf");
        QCOMPARE(dialog.Location(), QStringLiteral("ssh://admin@files:2222/srv/it's a.conf"));
        host->setEditText("-oProxyCommand=x");
        QCOMPARE(dialog.Location(), QString());
        host->setEditText("files");
        dialog.findChild<QLineEdit*>("port")->setText("ssh");
        QCOMPARE(dialog.Location(), QString());
    }

    // Last: it stops the server.
    void aLostConnectionKeepsTheEditsAndOffersToConnectAgain() {
        Fixture f;
        f.form->OpenPath(Url());
        f.form->CurrentDocument().CreateService("kept");
        f.form->CurrentDocument().SetModified();
        server_->Stop();
        f.answers = {vellicor::MsgResult::No};
        bool failed = false;
        try {
            f.Control<QAction>("saveAction")->trigger();
        } catch (...) {
            failed = true;
        }
        QVERIFY(!failed);  // the command shows its error; nothing unwinds through Qt
        QVERIFY(!f.asked.empty());
        QVERIFY2(f.asked[0].text.contains("Your changes are kept. Connect again and save?"), qPrintable(f.asked[0].text));
        QVERIFY(f.form->CurrentDocument().Modified());
        QVERIFY(f.form->CurrentDocument().HasSection("kept"));
        QCOMPARE(ReadBytes(file_), Original);
    }
};

VELLICOR_UI_TEST(MainRemoteTest)
#include "ui_main_remote.moc"
