// The window on a registry only root may open: net as the plain user is refused (the test's net runs as
// nobody through setpriv), the bar says the registry could not be read and offers the administrator
// path, and a command that needs the registry asks once whether to use it; from then on every net call
// on that file goes through the elevation (here a stand-in that runs net as the test's root). The
// registry is a private one in the test's folder.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "InstalledSamba.h"
#include "NetConf.h"
#include "PrivateRegistry.h"
#include "ProblemsPanel.h"
#include "ProgramRunner.h"
#include "RegistryRights.h"
#include "ui_services_fixture.h"

using namespace services_test;

namespace {

namespace fs = std::filesystem;

const QString kQuestion = QStringLiteral("Samba's registry as administrator");

// net as the plain user nobody, and net "as administrator" through a stand-in for pkexec that runs it
// as the test's root; each counted.
struct NetAsUsers {
    NetAsUsers() {
        RegistryRightsSeams seams;
        seams.Plain = [this] {
            vellicor::NetConfOptions options;
            options.Runner = [this](const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
                ++plainRuns;
                std::vector<std::string> asNobody{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
                asNobody.insert(asNobody.end(), argv.begin(), argv.end());
                return vellicor::RunProgram(asNobody, limit);
            };
            return options;
        };
        seams.Administrator = [this] {
            vellicor::NetConfOptions options = vellicor::AdministratorNetConf("/usr/bin/env");
            options.Runner = [this](const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
                if (argv.front() == "/usr/bin/env" && argv.at(1) == "/usr/bin/net") ++elevatedRuns;
                if (!cancelled) return vellicor::RunProgram(argv, limit);
                vellicor::RunResult dismissed;  // as pkexec exits when the person dismisses its dialog
                dismissed.started = true;
                dismissed.exitCode = 126;
                return dismissed;
            };
            return options;
        };
        SetRegistryRightsSeams(std::move(seams));
    }
    ~NetAsUsers() { SetRegistryRightsSeams({}); }
    NetAsUsers(const NetAsUsers&) = delete;
    NetAsUsers& operator=(const NetAsUsers&) = delete;

    std::atomic<int> plainRuns{0}, elevatedRuns{0};
    std::atomic<bool> cancelled{false};  // the authentication dismissed
};

// A window on a file of a private registry of root's, with [regshare] in the registry and [filed] in
// the file; Ready() false (the test skips, saying why) when nobody's net is not refused for want of
// rights alone.
struct RootsRegistryWindow {
    RootsRegistryWindow() {
        root.AddShare("regshare", "/srv/regshare");
        fileText = registry.FolderLines() + "   include = registry\n[filed]\n   path = /srv/filed\n";
        std::error_code error;
        for (const fs::path& folder : {registry.Folder(), fs::path(f.Folder())}) {
            fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec, error);
            for (const auto& entry : fs::directory_iterator(folder, error))
                if (entry.is_directory()) ::chmod(entry.path().c_str(), 0755);
        }
        // The plain user must be refused for want of rights, not for a folder it cannot reach.
        try {
            (void)vellicor::NetConf(registry.Configuration(), RegistryRights().For(registry.Configuration())).List();
            why = "nobody may open the registry root's net made";
        } catch (const vellicor::NetConfAccessDenied&) {
            ready = true;
        } catch (const vellicor::NetConfError& other) {
            why = other.what();
            refusedOtherwise = true;  // a refusal the window would not tell apart: a fault, not the machine
        }
        if (!ready) return;
        const mode_t mask = ::umask(022);  // the file, readable by nobody
        f.Open(fileText);
        ::umask(mask);
    }
    bool Ready() const { return ready; }
    std::string Configuration() const { return f.form->CurrentDocument().SourceFile(); }
    // The registry of the window's file, read by the test's root.
    vellicor::NetConf Root() const { return vellicor::NetConf(Configuration()); }
    QString BarText() const { return f.Control<QLabel>("registryBarText")->text(); }
    int Questions() const {
        return static_cast<int>(std::count_if(f.asked.begin(), f.asked.end(),
                                              [](const ui_test::AskedBox& box) { return box.caption == kQuestion; }));
    }
    bool RegistryRow(const std::string& name) const {
        const int row = f.RowOf(name);
        return row >= 0 && ServiceListModel::InRegistry(f.Items()->At(row));
    }

    NetAsUsers net;
    vellicor::testfiles::PrivateRegistry registry{""};
    vellicor::NetConf root{registry.Configuration()};
    std::string fileText, why;
    bool ready = false;
    bool refusedOtherwise = false;  // nobody's net refused for another reason than rights
    Fixture f;
};

bool Usable(QString& why) {
    if (::geteuid() != 0) why = QStringLiteral("needs root to make a registry only root may open");
    else if (::access("/usr/bin/setpriv", X_OK) != 0) why = QStringLiteral("setpriv is not installed");
    else if (vellicor::LocateNet().empty() || ::access("/usr/bin/net", X_OK) != 0)
        why = QStringLiteral("Samba's /usr/bin/net is not installed (Debian package samba-common-bin)");
    return why.isEmpty();
}

} // namespace

class RegistryAdminTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        std::string note;
        vellicor::InstallCatalogueOfInstalledSamba(note);
    }

    void init() {
        QString why;
        if (!Usable(why)) QSKIP(qPrintable(why));
    }

    // The bar says the registry could not be read, with no question and no registry rows; its button
    // reads it as administrator, the rows come, and a later edit of a registry share is written through
    // the elevation without another question.
    void TheBarOffersTheAdministratorPath() {
        RootsRegistryWindow w;
        if (w.refusedOtherwise) QFAIL(qPrintable(QString::fromStdString("nobody's net was refused, but not for rights: " + w.why)));
        if (!w.Ready()) QSKIP(qPrintable(QString::fromStdString("no registry only root may open: " + w.why)));
        Fixture& f = w.f;
        QTRY_VERIFY_WITH_TIMEOUT(w.BarText().contains(QStringLiteral("only the administrator may open it")), 10000);
        auto* admin = f.Control<QPushButton>("registryAdminButton");
        QVERIFY(!admin->isHidden());
        QVERIFY(!w.RegistryRow("regshare"));
        QVERIFY(f.asked.empty());
        QCOMPARE(w.net.elevatedRuns.load(), 0);

        // The authentication dismissed: still no rows, and the button offers it again.
        w.net.cancelled = true;
        QTest::mouseClick(admin, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(w.net.elevatedRuns.load() == 1 && !admin->isHidden(), 10000);
        QVERIFY(!w.RegistryRow("regshare"));
        w.net.cancelled = false;

        QTest::mouseClick(admin, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(w.RegistryRow("regshare"), 10000);
        QVERIFY(admin->isHidden());
        QVERIFY2(!w.BarText().contains(QStringLiteral("could not be read")), qPrintable(w.BarText()));
        QVERIFY(w.net.elevatedRuns.load() > 0);

        const int plainBefore = w.net.plainRuns.load();
        f.Select("regshare");
        WhenModal([&](QWidget*) {
            Control<QLineEdit>(SectionEditor, "comment")->setText(QStringLiteral("As administrator"));
            Control<QPushButton>(SectionEditor, "okButton")->click();
        });
        f.form->Services()->ModifyService();
        QVERIFY2(f.asked.empty(), f.asked.empty() ? "" : qPrintable(f.asked[0].text));
        QCOMPARE(w.Root().GetParm("regshare", "comment"), std::optional<std::string>("As administrator"));
        QCOMPARE(w.net.plainRuns.load(), plainBefore);  // granted: no call tried as the plain user first
        QCOMPARE(ReadBytes(w.Configuration()), w.fileText);
    }

    // Move to the registry, refused for want of rights, asks once: No changes nothing and says why; Yes
    // reads and writes the registry through the elevation, with the one question.
    void ACommandTheRegistryRefusesAsksOnce() {
        RootsRegistryWindow w;
        if (w.refusedOtherwise) QFAIL(qPrintable(QString::fromStdString("nobody's net was refused, but not for rights: " + w.why)));
        if (!w.Ready()) QSKIP(qPrintable(QString::fromStdString("no registry only root may open: " + w.why)));
        Fixture& f = w.f;
        const std::string listing = w.Root().List();
        QTRY_VERIFY_WITH_TIMEOUT(w.BarText().contains(QStringLiteral("could not be read")), 10000);

        f.Select("filed");
        f.answers = {vellicor::MsgResult::No};
        f.Control<QAction>("moveToRegistryAction")->trigger();
        QCOMPARE(w.Questions(), 1);
        QVERIFY2(f.asked[0].text.contains(QStringLiteral("only the administrator may open it")), qPrintable(f.asked[0].text));
        QCOMPARE(f.asked.size(), size_t(2));  // the refusal, said
        QVERIFY2(f.asked[1].text.contains(QStringLiteral("only the administrator may open it")), qPrintable(f.asked[1].text));
        QCOMPARE(w.net.elevatedRuns.load(), 0);
        QCOMPARE(w.Root().List(), listing);
        QVERIFY(!f.form->CurrentDocument().Modified());

        f.asked.clear();
        f.answers = {vellicor::MsgResult::Yes};
        bool reviewed = false;
        WhenModal([&](QWidget* dialog) {
            reviewed = dialog->objectName() == QStringLiteral("ReviewDialog");
            Control<QPushButton>(dialog, "AcceptButton")->click();
        });
        f.Select("filed");
        f.Control<QAction>("moveToRegistryAction")->trigger();
        QVERIFY(reviewed);
        QCOMPARE(w.Questions(), 1);
        QCOMPARE(f.asked.size(), size_t(1));
        QCOMPARE(w.Root().GetParm("filed", "path"), std::optional<std::string>("/srv/filed"));
        QVERIFY(w.net.elevatedRuns.load() > 0);
        QVERIFY(f.form->CurrentDocument().Modified());
        // The list reads the registry again, as administrator now: its rows are there.
        QTRY_VERIFY_WITH_TIMEOUT(w.RegistryRow("regshare") && w.RegistryRow("filed"), 10000);
        QCOMPARE(w.Questions(), 1);
        // The changed document's check writes beside the file: done before the folder goes.
        QTRY_VERIFY_WITH_TIMEOUT(!f.form->findChild<ProblemsPanel*>("ProblemsPanel")->Checking(), 20000);
    }
};

VELLICOR_UI_TEST(RegistryAdminTest)
#include "ui_registry_admin.moc"
