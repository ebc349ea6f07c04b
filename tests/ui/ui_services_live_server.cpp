// End to end through the window with a real server: Debian's smbd on 127.0.0.1 with a private
// configuration (LiveSmbd.h). The share is renamed in place in the services list, the window saves
// the file (Samba's check, backup, copy out) and reloads the server on the user's Yes; smbclient's
// listing follows.
#include <QAction>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include "LiveSmbd.h"
#include "ServerSaveSteps.h"
#include "ui_services_fixture.h"

using namespace services_test;

class ServicesLiveServerTest : public QObject {
    Q_OBJECT
private slots:
    void aShareRenamedInTheListIsServedUnderItsNewNameAfterSave() {
        if (const std::string missing = live_smbd::MissingTool(); !missing.empty()) QSKIP(missing.c_str());
        Fixture f;
        live_smbd::Server server(f.Folder() + "server");
        if (!server.Prepare()) QSKIP("no free port on 127.0.0.1");
        const std::string share = (server.Root() / "share").string();
        f.Open(server.GlobalSection() + "\n[data]\n   path = " + share + "\n   guest ok = yes\n");
        const std::string conf = f.Folder() + "smb.conf";
        if (!server.Start(conf)) {
            const QString said = QString::fromStdString(server.Output());
            if (server.NoAnswer()) QFAIL(qPrintable("smbd runs but lists no share: " + said));
            QSKIP(qPrintable("smbd did not start: " + said));
        }
        QVERIFY2(server.Lists("data", true), server.Listing().c_str());

        // The file is treated as the server's own, and the reload question is answered Yes.
        vellicor::ServerSaveSeams seams;
        seams.IsServerFile = [&](const std::string& target) { return target == conf; };
        seams.AskReload = [](const QString&, bool& dontAskAgain) {
            dontAskAgain = false;
            return true;
        };
        vellicor::SetServerSaveSeams(seams);
        const ui_test::ScopeGuard restore([] { vellicor::SetServerSaveSeams({}); });

        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        f.Control<QTabWidget>("visualPages")->setCurrentWidget(f.Control<QWidget>("servicesTab"));
        QTest::mouseClick(f.Control<QToolButton>("detailsButton"), Qt::LeftButton);
        f.Select("data");
        f.Control<QTreeView>("serviceDetailsView")->setFocus();
        QTest::keyClick(f.Control<QTreeView>("serviceDetailsView"), Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "archive");
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        QVERIFY(f.Item("archive"));

        f.Control<QAction>("saveAction")->trigger();
        QVERIFY2(f.asked.empty(), f.asked.empty() ? "" : qPrintable(f.asked[0].text));
        QCOMPARE(f.Control<QStatusBar>("StatusBar")->currentMessage(),
                 QString::fromStdString("Samba reloaded " + conf + "."));
        QVERIFY2(server.Lists("archive", true), server.Listing().c_str());
        QVERIFY2(server.Lists("data", false), server.Listing().c_str());

        // Nothing the server started outlives the test: smbd's on-demand helpers end with it.
        server.Stop();
        const std::vector<vellicor::processes::Found> left = server.Remaining();
        QVERIFY2(left.empty(), vellicor::processes::Describe(left).c_str());
    }
};

VELLICOR_UI_TEST(ServicesLiveServerTest)
#include "ui_services_live_server.moc"
