// A share of Samba's registry in the window: its row carries the registry's mark and says where it
// lives in the details view's source column, and the section editor edits it as it edits the file's
// sections, OK writing the registry (net conf) while the file, its working copy and the edit history
// stay as they were. Every registry is a private one in the test's folder.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <filesystem>

#include "NetConf.h"
#include "PrivateRegistry.h"
#include "ui_services_fixture.h"

using namespace services_test;

namespace {

// A private registry with the share [regshare], and a window on its file, which includes it and holds
// [filed]; skipped without net.
struct RegistryWindow {
    RegistryWindow() {
        net.AddShare("regshare", "/srv/regshare");
        net.SetParm("regshare", "comment", "In the registry");
        fileText = registry.FolderLines() + "   include = registry\n[filed]\n   path = /srv/filed\n";
        f.Open(fileText);
        QTRY_VERIFY_WITH_TIMEOUT(f.RowOf("regshare") >= 0, 10000);
        work = f.Work();
    }
    std::string Disk() const { return ReadBytes(f.form->CurrentDocument().SourceFile()); }

    vellicor::testfiles::PrivateRegistry registry{""};
    vellicor::NetConf net{registry.Configuration()};
    std::string fileText, work;
    Fixture f;
};

bool HaveNet() { return !vellicor::LocateNet().empty(); }

// The numbered backups of the registry's listing in State.
int RegistryBackups(const std::string& state) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(state))
        if (entry.path().filename().string().rfind("registry.conf.~", 0) == 0) ++count;
    return count;
}

} // namespace

class RegistryEditTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        if (!HaveNet()) QSKIP("net is not installed (Debian package samba-common-bin)");
    }

    // The registry's rows: the picture of their kind with the registry's mark, and "registry" in the
    // source column where the file's rows say "file".
    void RegistryRowsShowWhereTheyLive() {
        RegistryWindow w;
        Fixture& f = w.f;
        const int shared = f.RowOf("regshare"), filed = f.RowOf("filed");
        QCOMPARE(f.Cell(shared, ServiceListModel::SourceColumn), QStringLiteral("registry"));
        QCOMPARE(f.Cell(filed, ServiceListModel::SourceColumn), QStringLiteral("file"));
        QCOMPARE(f.Items()->headerData(ServiceListModel::SourceColumn, Qt::Horizontal).toString(), QStringLiteral("Source"));
        // Both are shares: the same picture, but the registry's carries its mark, at each size.
        QCOMPARE(f.ItemAt(shared).data(ServiceListModel::ImageIndexRole), f.ItemAt(filed).data(ServiceListModel::ImageIndexRole));
        for (int size : {16, 32}) {
            const QImage mine = f.ItemAt(filed).icon().pixmap(size, size).toImage();
            const QImage marked = f.ItemAt(shared).icon().pixmap(size, size).toImage();
            QVERIFY(!marked.isNull());
            QVERIFY2(mine != marked, qPrintable(QStringLiteral("size %1").arg(size)));
        }
        // The details view shows the column.
        f.form->Services()->ArrangeServiceList(3);
        auto* details = f.Control<QTreeView>("serviceDetailsView");
        QVERIFY(!details->isColumnHidden(ServiceListModel::SourceColumn));
        QTRY_VERIFY(details->header()->sectionSize(ServiceListModel::SourceColumn) > 0);
    }

    // OK in the editor writes the registry through net conf, with a numbered backup of the registry
    // before it; the file on disk, the working copy and the edit history do not change.
    void EditingARegistryShareWritesTheRegistryAlone() {
        RegistryWindow w;
        Fixture& f = w.f;
        auto* undo = f.form->findChild<QAction*>(QStringLiteral("undoAction"));
        QVERIFY(undo);
        const bool couldUndo = undo->isEnabled();
        f.Select("regshare");
        QString note, shownComment;
        WhenModal([&](QWidget* dialog) {
            QCOMPARE(dialog, static_cast<QWidget*>(SectionEditor));
            auto* place = Control<QLabel>(SectionEditor, "placeNote");
            note = place->isVisible() ? place->text() : QString();
            auto* comment = Control<QLineEdit>(SectionEditor, "comment");
            shownComment = comment->text();
            comment->setText(QStringLiteral("Changed in the window"));
            Control<QPushButton>(SectionEditor, "okButton")->click();
        });
        f.form->Services()->ModifyService();
        QVERIFY2(f.asked.empty(), f.asked.empty() ? "" : qPrintable(f.asked[0].text));
        QCOMPARE(shownComment, QStringLiteral("In the registry"));
        QVERIFY2(note.contains(QStringLiteral("registry")) && note.contains(QStringLiteral("Undo")), qPrintable(note));
        QCOMPARE(w.net.GetParm("regshare", "comment"), std::optional<std::string>("Changed in the window"));
        QCOMPARE(w.net.GetParm("regshare", "path"), std::optional<std::string>("/srv/regshare"));
        QCOMPARE(RegistryBackups(w.registry.StateFolder()), 1);
        QCOMPARE(w.Disk(), w.fileText);
        QCOMPARE(f.Work(), w.work);
        QVERIFY(!f.form->CurrentDocument().Modified());
        QCOMPARE(undo->isEnabled(), couldUndo);
        // The row is read again from the registry.
        QTRY_COMPARE_WITH_TIMEOUT(f.RowOf("regshare") >= 0 &&
                                      f.Cell(f.RowOf("regshare"), ServiceListModel::CommentColumn) ==
                                          QStringLiteral("Changed in the window"),
                                  true, 10000);
        // The editor's next file section shows no registry note.
        f.Select("filed");
        bool noteShown = true;
        WhenModal([&](QWidget*) {
            noteShown = Control<QLabel>(SectionEditor, "placeNote")->isVisible();
            Control<QPushButton>(SectionEditor, "abortButton")->click();
        });
        f.form->Services()->ModifyService();
        QVERIFY(!noteShown);
    }

    // The registry changed by another while the editor was open: OK writes nothing and says so; the
    // other's change stays.
    void ARegistryChangedMeanwhileIsNotOverwritten() {
        RegistryWindow w;
        Fixture& f = w.f;
        f.Select("regshare");
        WhenModal([&](QWidget*) {
            w.net.SetParm("regshare", "comment", "Changed by another");
            Control<QLineEdit>(SectionEditor, "comment")->setText(QStringLiteral("Changed in the window"));
            Control<QPushButton>(SectionEditor, "okButton")->click();
        });
        f.form->Services()->ModifyService();
        QCOMPARE(f.asked.size(), size_t(1));
        QVERIFY2(f.asked[0].text.contains(QStringLiteral("changed since it was read")), qPrintable(f.asked[0].text));
        QCOMPARE(w.net.GetParm("regshare", "comment"), std::optional<std::string>("Changed by another"));
        QCOMPARE(RegistryBackups(w.registry.StateFolder()), 0);
        QCOMPARE(w.Disk(), w.fileText);
        QCOMPARE(f.Work(), w.work);
    }
};

QTEST_MAIN(RegistryEditTest)
#include "ui_registry_edit.moc"
