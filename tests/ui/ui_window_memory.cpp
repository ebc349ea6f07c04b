// What the window holds of a big file: the services list shown, and the problems scan after it. The
// list's rows are a small share of the file (they serve paths and comments from the document instead of
// holding a copy of each), and the heap the whole window adds for the file stays within a few times the
// file: the document's text and index, the views' own items (the bytes as opened lie in a file); the
// problems scan keeps the keys of one share at a time, and lets go of its copy of the text once it has
// answered.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <string>

#include "HeapInUse.h"
#include "SambaPrograms.h"
#include "ProblemsPanel.h"
#include "ui_main_fixture.h"
#include "ui_services_fixture.h"

using services_test::Fixture;
using testfiles::HeapInUse;
using testfiles::HeapPeak;

namespace {

// Shares of eight keys on lines of about 100 bytes, as in the window's benchmark: about 800 bytes a
// share, so the list's cost per row shows beside the file's.
std::string ManyShares(int shares) {
    auto line = [](const std::string& key, const std::string& value, bool freeText) {
        std::string text = "   " + key;
        if (!freeText) return text + std::string(92 - text.size() - value.size(), ' ') + " = " + value + "\n";
        text += " = " + value;
        for (int word = 0; text.size() < 96; ++word) text += " part" + std::to_string(word);
        return text + "\n";
    };
    std::string text = "[global]\n   workgroup = MEMORY\n   security = user\n";
    for (int i = 1; i <= shares; ++i) {
        const std::string n = std::to_string(i);
        text += "\n[share" + n + "]\n" + line("comment", "Share number " + n, true) +
                line("path", "/srv/shares/" + n + "/department/projects", true) + line("browseable", "yes", false) +
                line("read only", "no", false) + line("valid users", "@staff, user" + n, true) +
                line("create mask", "0644", false) + line("directory mask", "0755", false) +
                line("write list", "admin" + n + ", @admins", true);
    }
    return text;
}

constexpr int Shares = 3000;

// The window on the services page in the style of the button named, laid out.
void ShowList(Fixture& f, const char* style) {
    f.Control<QTabWidget>("visualPages")->setCurrentWidget(f.Control<QWidget>("servicesTab"));
    f.Control<QToolButton>(style)->click();
    QApplication::processEvents();
}

// The window shown with a small file in both styles first: what its first paint loads once (fonts,
// pictures) is not the big file's.
void ShowOnce(Fixture& f) {
    f.form->show();
    f.Open(ManyShares(3));
    for (const char* style : {"bigIconsButton", "detailsButton"}) ShowList(f, style);
}

// Waits for the panel's own scan of the latest refresh; false when it did not come within a minute.
bool ScanDone(ProblemsPanel* panel) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (panel->Scanning() && std::chrono::steady_clock::now() < deadline) QTest::qWait(10);
    return !panel->Scanning();
}

// Waits for the panel's scan and check of the latest refresh; false when they did not come within a minute.
bool Answered(ProblemsPanel* panel) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((panel->Scanning() || panel->Checking()) && std::chrono::steady_clock::now() < deadline) QTest::qWait(10);
    return !panel->Scanning() && !panel->Checking();
}

QString Says(const char* what, std::size_t bytes, std::size_t file) {
    return QStringLiteral("%1: %2 bytes for a file of %3").arg(QLatin1String(what)).arg(bytes).arg(file);
}

} // namespace

class WindowMemoryTest : public QObject {
    Q_OBJECT
private slots:
    // The rows of every share hold their names and pictures, a small share of the file, also at their
    // peak while they are filled; the paths and comments the views show come from the document.
    void theListHoldsLittleOfTheFile() {
        Fixture f;
        ShowOnce(f);
        const std::string text = ManyShares(Shares);
        const std::string source = f.Folder() + "smb.conf";
        ui_test::WriteBytes(source, text);
        f.form->CurrentDocument().Open(source);
        f.form->DocumentPresent = true;
        const std::size_t opened = HeapInUse();
        HeapPeak peak;
        f.form->Services()->FillServiceList();
        const std::size_t held = HeapInUse() - std::min(HeapInUse(), opened);
        const std::size_t most = peak.Added();
        QCOMPARE(f.Rows(), Shares + 1);
        QVERIFY2(held < text.size() / 5, qPrintable(Says("the list holds", held, text.size())));
        QVERIFY2(most < text.size() / 2, qPrintable(Says("the list took at most", most, text.size())));
        for (const char* style : {"bigIconsButton", "detailsButton"}) ShowList(f, style);
        const int row = f.RowOf("share77");
        QCOMPARE(f.Cell(row, 0), QStringLiteral("share77"));
        QVERIFY2(f.Cell(row, 1).startsWith(QStringLiteral("/srv/shares/77/department/projects part0")),
                 qPrintable(f.Cell(row, 1)));
        QVERIFY2(f.Cell(row, 2).startsWith(QStringLiteral("Share number 77 part0")), qPrintable(f.Cell(row, 2)));
    }

    // A row filled by name alone shows the details source's path and comment, asked once while the
    // row stays in the cache, and asked again under its new place or name after a change of the rows;
    // a row given its details shows those.
    void rowsShowTheDetailsOfTheirSection() {
        ServiceListModel rows;
        int asked = 0;
        rows.SetDetailsSource([&](const std::string& name) {
            ++asked;
            const QString shown = QString::fromStdString(name);
            return ServiceListModel::Details{"/srv/" + shown, "about " + shown};
        });
        std::vector<ServiceListModel::Row> filled;
        for (int i = 0; i < 2000; ++i) filled.push_back({"s" + std::to_string(i)});
        rows.Reset(std::move(filled));
        const auto cell = [&](int row, int column) { return rows.index(row, column).data().toString(); };
        QCOMPARE(cell(1500, ServiceListModel::NameColumn), QStringLiteral("s1500"));
        QCOMPARE(asked, 0);
        for (int pass = 0; pass < 2; ++pass)
            for (int row = 0; row < 10; ++row) {
                QCOMPARE(cell(row, ServiceListModel::PathColumn), QStringLiteral("/srv/s%1").arg(row));
                QCOMPARE(cell(row, ServiceListModel::CommentColumn), QStringLiteral("about s%1").arg(row));
            }
        QCOMPARE(asked, 10);
        rows.removeRow(0);
        QCOMPARE(cell(0, ServiceListModel::PathColumn), QStringLiteral("/srv/s1"));
        rows.SetName(0, "renamed");
        QCOMPARE(cell(0, ServiceListModel::CommentColumn), QStringLiteral("about renamed"));
        rows.SetDetails(1, QStringLiteral("/given"), QString());
        QCOMPARE(cell(1, ServiceListModel::PathColumn), QStringLiteral("/given"));
        rows.Append({"registry share", 0, QStringLiteral("registry")});
        QCOMPARE(cell(rows.rowCount() - 1, ServiceListModel::PathColumn), QString());  // never the document's
    }

    // The whole window: open, the list shown, then our problems scan (without testparm's check).
    // Where the list held copies, the scan the keys of every share and the panel its text for good,
    // the window held 4.4 times the file with the list shown, 4.3 after the scan and 9.4 at its peak;
    // the document's bytes as opened, held in memory, added the file's size once more to each.
    void theWindowHoldsAFewTimesTheFile() {
        Fixture f;
        ShowOnce(f);
        auto* panel = f.form->findChild<ProblemsPanel*>("ProblemsPanel");
        QVERIFY(panel);
        panel->SetChecker({});
        const std::string text = ManyShares(Shares);
        const std::size_t bare = HeapInUse();
        HeapPeak peak;
        f.Open(text);
        QApplication::processEvents();
        const std::size_t listed = HeapInUse() - std::min(HeapInUse(), bare);
        panel->Refresh();
        QVERIFY(ScanDone(panel));
        QVERIFY(panel->Findings().empty());
        const std::size_t scanned = HeapInUse() - std::min(HeapInUse(), bare);
        const std::size_t most = peak.Added();
        QVERIFY2(listed < 3 * text.size(), qPrintable(Says("with the list shown", listed, text.size())));
        QVERIFY2(scanned < 5 * text.size() / 2, qPrintable(Says("after the problems scan", scanned, text.size())));
        QVERIFY2(most < 5 * text.size(), qPrintable(Says("at most, the scan included", most, text.size())));
    }

    // The problems panel's own check with Samba's testparm keeps none of what testparm prints on its
    // standard output (the file again, as large as it is): only its standard error is read. A testparm
    // found on PATH that prints 40 MB there adds a small share of that to the heap while it runs.
    void theChecksTestparmOutputIsNotKept() {
        Fixture f;
        ShowOnce(f);
        auto* panel = f.form->findChild<ProblemsPanel*>("ProblemsPanel");
        QVERIFY(panel);
        // No check is out while PATH changes: its thread looks testparm up there.
        QVERIFY(Answered(panel));
        const std::string bin = f.Folder() + "bin/";
        QVERIFY(QDir().mkpath(QString::fromStdString(bin)));
        const std::string ran = f.Folder() + "testparm-ran";
        constexpr std::size_t printed = 40u << 20;
        // Any other run (the parameter list, the version) is the installed testparm's.
        ui_test::WriteBytes(bin + "testparm", "#!/bin/sh\n"
                                              "if [ \"$1\" = -s ]; then\n"
                                              "  : > '" + ran + "'\n"
                                              "  head -c " + std::to_string(printed) + " /dev/zero\n"
                                              "  echo 'Loaded services file OK.' >&2\n"
                                              "  exit 0\n"
                                              "fi\n"
                                              "exec /usr/bin/testparm \"$@\"\n");
        QVERIFY(QFile::setPermissions(QString::fromStdString(bin + "testparm"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString(bin) + ":" + path);
        HeapPeak peak;
        panel->Refresh();
        const bool answered = Answered(panel);
        const std::size_t most = peak.Added();
        qputenv("PATH", path);
        QVERIFY(answered);
        QVERIFY2(QFile::exists(QString::fromStdString(ran)), "the panel's check did not run the testparm on PATH");
        QVERIFY2(most < printed / 8,
                 qPrintable(QStringLiteral("the check took at most %1 bytes; testparm printed %2").arg(most).arg(printed)));
    }

    // The window's save has Samba's check read the new file where the save writes it, beside the
    // target: no copy of the file's bytes is made for testparm. What it adds is the text the panel's
    // refresh reads after the save, as after every change; with a copy for testparm it was twice the file.
    void theSaveMakesNoCopyForTheCheck() {
        if (vellicor::samba::FindTestparm().empty())
            QSKIP("testparm is not installed: the window's save runs Samba's check");
        main_test::Fixture f;
        auto* panel = f.form->findChild<ProblemsPanel*>("ProblemsPanel");
        QVERIFY(panel);
        panel->SetChecker({});
        const std::string text = ManyShares(Shares);
        const std::string source = f.OpenText("smb.conf", text);
        QVERIFY(ScanDone(panel));
        f.Control<QLineEdit>("workgroup")->setText("CHANGED");
        HeapPeak peak;
        f.Control<QAction>("saveAction")->trigger();
        const std::size_t most = peak.Added();
        QVERIFY(ScanDone(panel));
        QVERIFY(f.asked.empty());
        QVERIFY(!f.form->CurrentDocument().Modified());
        QVERIFY(ui_test::ReadBytes(source).find("CHANGED") != std::string::npos);
        QVERIFY2(most < 3 * text.size() / 2, qPrintable(Says("the save took at most", most, text.size())));
    }
};

VELLICOR_UI_TEST(WindowMemoryTest)
#include "ui_window_memory.moc"
