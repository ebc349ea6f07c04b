// A share of Samba's registry in the window: its row carries the registry's mark and says where it
// lives in the details view's source column, and the section editor edits it as it edits the file's
// sections, OK writing the registry (net conf) while the file, its working copy and the edit history
// stay as they were. Every registry is a private one in the test's folder.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <filesystem>

#include "InstalledSamba.h"
#include "NetConf.h"
#include "PrivateRegistry.h"
#include "ui_services_fixture.h"

using namespace services_test;

namespace {

// A private registry with the share [regshare], and a window on its file, which includes it and holds
// [filed]; skipped without net.
struct RegistryWindow {
    // More: sections after the file's own.
    explicit RegistryWindow(const std::string& more = {}) {
        net.AddShare("regshare", "/srv/regshare");
        net.SetParm("regshare", "comment", "In the registry");
        fileText = registry.FolderLines() +
                   "   include = registry\n[filed]\n   path = /srv/filed\n   comment = Filed share\n"
                   "# the last share\n[last]\n   path = /srv/last\n" + more;
        f.Open(fileText);
        QTRY_VERIFY_WITH_TIMEOUT(f.RowOf("regshare") >= 0, 10000);
        work = f.Work();
    }
    std::string Listing() const { return net.List(); }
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

// Selects the registry's row of Name, once the registry's rows are there; false when none comes.
bool SelectRegistryRow(Fixture& f, const std::string& name) {
    const auto row = [&] {
        for (int at = 0; at < f.Rows(); ++at)
            if (f.Caption(at) == name && ServiceListModel::InRegistry(f.Items()->At(at))) return at;
        return -1;
    };
    if (!QTest::qWaitFor([&] { return row() >= 0; }, 10000)) return false;
    f.Control<QListView>("serviceIconView")
        ->selectionModel()
        ->setCurrentIndex(f.Items()->index(row(), 0), QItemSelectionModel::ClearAndSelect);
    return true;
}

// What the review of a move or copy showed, and the answer it was given.
struct Review {
    bool shown = false;
    QString question, fileDiff, registryDiff;
};

// Runs the action of Name with the review it opens answered by Accept.
Review Reviewed(Fixture& f, const char* Name, bool Accept) {
    Review seen;
    WhenModal([&](QWidget* dialog) {
        seen.shown = dialog->objectName() == QStringLiteral("ReviewDialog");
        if (auto* question = dialog->findChild<QLabel*>(QStringLiteral("ReviewQuestion"))) seen.question = question->text();
        seen.fileDiff = Control<QPlainTextEdit>(dialog, "DiffView1")->toPlainText();
        seen.registryDiff = Control<QPlainTextEdit>(dialog, "DiffView2")->toPlainText();
        Control<QPushButton>(dialog, Accept ? "AcceptButton" : "CancelButton")->click();
    });
    f.Control<QAction>(Name)->trigger();
    return seen;
}

// Runs the action of Name, which should refuse before any review: true when a dialog came up all the
// same (it is closed then). The watch ends with the call.
bool OpensADialog(Fixture& f, const char* Name) {
    bool opened = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->objectName() != "busyNote") {
            opened = true;
            modal->close();
        }
    });
    watch.start(20);
    f.Control<QAction>(Name)->trigger();
    return opened;
}

} // namespace

class RegistryEditTest : public QObject {
    Q_OBJECT
private slots:
    // The installed Samba's parameters, as the program's start installs them.
    void initTestCase() {
        std::string note;
        vellicor::InstallCatalogueOfInstalledSamba(note);
    }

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

    // Move to the registry: reviewed with both sides; on Accept the registry holds the share with its
    // values and the document loses its lines (every other line kept), to be saved; Undo gives the file
    // its lines back and leaves the registry as it is. Cancel changes neither side.
    void AMoveIsReviewedAndMadeOnAccept() {
        RegistryWindow w;
        Fixture& f = w.f;
        const std::string listing = w.Listing();
        f.Select("filed");
        const Review cancelled = Reviewed(f, "moveToRegistryAction", false);
        QVERIFY(cancelled.shown);
        QVERIFY2(cancelled.fileDiff.contains(QStringLiteral("-[filed]")), qPrintable(cancelled.fileDiff));
        QVERIFY2(cancelled.registryDiff.contains(QStringLiteral("+[filed]")) &&
                     cancelled.registryDiff.contains(QStringLiteral("/srv/filed")),
                 qPrintable(cancelled.registryDiff));
        QCOMPARE(w.Listing(), listing);
        QCOMPARE(f.Work(), w.work);

        f.Select("filed");
        QVERIFY(Reviewed(f, "moveToRegistryAction", true).shown);
        QVERIFY2(f.asked.empty(), f.asked.empty() ? "" : qPrintable(f.asked[0].text));
        QCOMPARE(w.net.GetParm("filed", "path"), std::optional<std::string>("/srv/filed"));
        QCOMPARE(w.net.GetParm("filed", "comment"), std::optional<std::string>("Filed share"));
        const std::string expected = w.registry.FolderLines() + "   include = registry\n# the last share\n[last]\n   path = /srv/last\n";
        QCOMPARE(f.form->CurrentDocument().OutputBytes(), expected);
        QVERIFY(f.form->CurrentDocument().Modified());
        QCOMPARE(w.Disk(), w.fileText);  // the file is written by Save

        auto* undo = f.form->findChild<QAction*>(QStringLiteral("undoAction"));
        QVERIFY(undo->isEnabled());
        undo->trigger();
        QCOMPARE(f.Work(), w.work);
        QCOMPARE(w.net.GetParm("filed", "path"), std::optional<std::string>("/srv/filed"));
    }

    // A name the registry holds, the global section, or a share of the registry itself: no review, a
    // message, and neither side changes.
    void AMoveTheRegistryCannotTakeChangesNothing() {
        RegistryWindow w;
        Fixture& f = w.f;
        w.net.AddShare("filed", "/srv/elsewhere");
        const std::string listing = w.Listing();
        for (const char* name : {"filed", "global"}) {
            f.asked.clear();
            f.Select(name);
            QVERIFY(!OpensADialog(f, "moveToRegistryAction"));
            QCOMPARE(f.asked.size(), size_t(1));
            QCOMPARE(w.Listing(), listing);
            QCOMPARE(f.Work(), w.work);
        }
        QVERIFY2(f.asked[0].text.contains(QStringLiteral("stays in")), qPrintable(f.asked[0].text));
    }

    // A share whose value net refuses (testparm only warns of it): the refusal after the review is
    // said, and neither side changes.
    void AMoveSambaRefusesChangesNeitherSide() {
        RegistryWindow w("[refused]\n   path = /srv/refused\n   read only = maybe\n");
        Fixture& f = w.f;
        const std::string listing = w.Listing();
        f.Select("refused");
        QVERIFY(Reviewed(f, "moveToRegistryAction", true).shown);
        QCOMPARE(f.asked.size(), size_t(1));
        QVERIFY2(f.asked[0].text.contains(QStringLiteral("the registry was not changed")), qPrintable(f.asked[0].text));
        QCOMPARE(w.Listing(), listing);
        QCOMPARE(f.Work(), w.work);
        QVERIFY(!f.form->CurrentDocument().Modified());
    }

    // An edit that Samba's check says the server cannot load with ("include = registry" in a share)
    // is asked about; No writes nothing.
    void AnEditTheCheckRefusesIsAskedAbout() {
        RegistryWindow w;
        Fixture& f = w.f;
        const std::string listing = w.Listing();
        f.answers = {vellicor::MsgResult::No};
        f.Select("regshare");
        WhenModal([&](QWidget*) {
            Control<QLineEdit>(SectionEditor, "include")->setText(QStringLiteral("registry"));
            Control<QPushButton>(SectionEditor, "okButton")->click();
        });
        f.form->Services()->ModifyService();
        QCOMPARE(f.asked.size(), size_t(1));
        QVERIFY2(f.asked[0].text.contains(QStringLiteral("only effective in global section")) &&
                     f.asked[0].text.contains(QStringLiteral("anyway")),
                 qPrintable(f.asked[0].text));
        QVERIFY(f.answers.empty());
        QCOMPARE(w.Listing(), listing);
        QCOMPARE(RegistryBackups(w.registry.StateFolder()), 0);
        QCOMPARE(f.Work(), w.work);
    }

    // Copy to the file: reviewed with the registry's share shown unchanged; on Accept the document gets
    // the share as a new section with its values, and the registry keeps it. A name the file holds is
    // refused before any review.
    void ACopyIsReviewedAndAddsTheShareToTheFile() {
        RegistryWindow w;
        Fixture& f = w.f;
        const std::string listing = w.Listing();
        QTRY_VERIFY_WITH_TIMEOUT(f.RowOf("regshare") >= 0, 10000);
        f.Select("regshare");
        const Review review = Reviewed(f, "copyToFileAction", true);
        QVERIFY2(review.shown, f.asked.empty() ? "" : qPrintable(f.asked[0].text));
        QVERIFY2(review.fileDiff.contains(QStringLiteral("+[regshare]")), qPrintable(review.fileDiff));
        QVERIFY2(review.registryDiff.contains(QStringLiteral("[regshare]")) && !review.registryDiff.contains(QStringLiteral("+[")),
                 qPrintable(review.registryDiff));
        QVERIFY2(f.asked.empty(), f.asked.empty() ? "" : qPrintable(f.asked[0].text));
        QCOMPARE(f.Value("regshare", "path"), std::string("/srv/regshare"));
        QCOMPARE(f.Value("regshare", "comment"), std::string("In the registry"));
        QCOMPARE(f.Value("filed", "comment"), std::string("Filed share"));
        QVERIFY(f.form->CurrentDocument().Modified());
        QCOMPARE(w.Listing(), listing);
        QCOMPARE(w.Disk(), w.fileText);

        // Now the file holds it: a second copy is refused, unreviewed.
        const std::string work = f.Work();
        QVERIFY(SelectRegistryRow(f, "regshare"));
        f.asked.clear();
        QVERIFY(!OpensADialog(f, "copyToFileAction"));
        QCOMPARE(f.asked.size(), size_t(1));
        QVERIFY2(f.asked[0].text.contains(QStringLiteral("already exists")), qPrintable(f.asked[0].text));
        QCOMPARE(f.Work(), work);
    }

    // Delete and Duplicate work on the file's sections: on a registry share they say so and change
    // nothing, not even the file's section of the same name.
    void TheFilesCommandsLeaveARegistryShareAlone() {
        RegistryWindow w("[regshare]\n   path = /srv/file-copy\n");
        Fixture& f = w.f;
        const std::string listing = w.Listing();
        for (const char* command : {"deleteServiceAction", "duplicateServiceAction"}) {
            QVERIFY(SelectRegistryRow(f, "regshare"));
            f.asked.clear();
            f.answers = {vellicor::MsgResult::Yes, vellicor::MsgResult::Yes};  // should a question come
            f.Control<QAction>(command)->trigger();
            QCOMPARE(f.asked.size(), size_t(1));
            QVERIFY2(f.asked[0].text.contains(QStringLiteral("kept in Samba's registry")), qPrintable(f.asked[0].text));
            QCOMPARE(f.Work(), w.work);
            QCOMPARE(w.Listing(), listing);
        }
    }
};

VELLICOR_UI_TEST(RegistryEditTest)
#include "ui_registry_edit.moc"
