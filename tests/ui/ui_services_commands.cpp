// The commands on whole sections: New, Delete, Duplicate and rename, on real working copies.
#include <algorithm>
#include <array>
#include <filesystem>

#include <QAction>
#include <QSignalSpy>

#include "DocumentEvents.h"
#include "Error.h"
#include "ErrorBox.h"
#include "ProfileDocument.h"
#include "ServiceImages.h"
#include "ui_services_fixture.h"

using namespace services_test;
using vellicor::MsgIcon;
using vellicor::MsgResult;

namespace {

const char* const Conf =
    "# site configuration\n"
    "[global]\n"
    "   workgroup = WORK\n"
    "   read only = no\n"
    "\n"
    "[data]\n"
    "   # the team's files\n"
    "   path = /srv/data\n"
    "   comment = Data share\n"
    "   valid users =\n"
    "   some line that is no key\n"
    "   browseable = no\n"
    "\n"
    "[Homes]\n"
    "   comment = Home Directories\n"
    "\n"
    "[other]\n"
    "   path = /srv/other\n"
    "   guest ok = yes\n"
    "\n"
    "[tail]\n"
    "   path = /srv/tail\n";

// Names as Samba matches them, in order: a row and its section may differ in case or in place.
std::vector<std::string> Matched(std::vector<std::string> names) {
    for (std::string& name : names) name = vellicor::NormalSection(name);
    std::sort(names.begin(), names.end());
    return names;
}

// The list has a row exactly for each section of the working copy.
void ExpectRowsAreSections(const Fixture& f, const char* after) {
    QVERIFY2(Matched(f.Captions()) == Matched(f.Sections()), after);
}

void Undo(Fixture& f) { f.Control<QAction>("undoAction")->trigger(); }

std::string Rename(Fixture& f, const std::string& from, const std::string& to) {
    std::string name = to;
    f.form->Services()->CaptionEdited(f.Item(from), name);
    f.form->Services()->SetServiceCaption(f.Item(from), name);  // as the list does with what comes back
    return name;
}

} // namespace

class ServicesCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void newCreatesEmptySections() {
        Fixture f;
        f.Open(Conf);
        f.form->Services()->NewService();
        f.form->Services()->NewService();
        QCOMPARE(f.Caption(f.Rows() - 2), std::string("NewService"));
        QCOMPARE(f.Caption(f.Rows() - 1), std::string("NewService1"));
        QCOMPARE(f.ItemAt(f.Rows() - 1).data(ServicesPage::ImageIndexRole).toInt(), 0);
        const auto sections = f.Sections();
        QCOMPARE(sections.back(), std::string("NewService1"));
        QCOMPARE(sections[sections.size() - 2], std::string("NewService"));
        // Every line before them stays as it was.
        QVERIFY(f.Work().rfind(Dos(Conf), 0) == 0);
        QVERIFY(!f.form->Services()->SelectedServiceItem().isValid());
    }

    void newOnAnUntitledDocumentCreatesTheWorkingCopy() {
        Fixture f;  // the window starts on a new document; its working copy does not exist yet
        QVERIFY(f.form->DocumentPresent);
        QVERIFY(!QFileInfo::exists(QString::fromStdString(f.form->CurrentDocument().WorkFile())));
        f.form->Services()->NewService();
        QCOMPARE(f.Sections(), std::vector<std::string>{"NewService"});
        QCOMPARE(f.Captions(), std::vector<std::string>{"NewService"});
        QVERIFY(f.asked.empty());
    }

    // A create that fails adds no row: the list shows only sections the file holds.
    void aNewThatFailsAddsNoRow() {
        const struct {
            const char* what;
            const char* expectedError;
        } cases[] = {{"the name is taken", "Section NewService already exists"},
                     {"the working copy cannot be written", nullptr}};
        for (const auto& c : cases) {
            Fixture f;
            if (c.expectedError) {
                f.Open("[NewService]\n   path = /x\n");
                f.Items()->removeRow(0);  // the list and the file disagree
            } else {
                f.Open("[data]\n   path = /x\n");
                // A folder in the working copy's place: no user, root included, can write the file.
                std::filesystem::remove(f.form->CurrentDocument().WorkFile());
                std::filesystem::create_directory(f.form->CurrentDocument().WorkFile());
            }
            const std::vector<std::string> rowsBefore = f.Captions();
            f.form->Services()->NewService();
            QVERIFY2(f.asked.size() == 1, c.what);
            if (c.expectedError) QCOMPARE(f.asked[0].text, QString::fromLatin1(c.expectedError));
            QCOMPARE(f.asked[0].icon, MsgIcon::Error);
            QVERIFY2(f.Captions() == rowsBefore, c.what);
            if (!c.expectedError) std::filesystem::remove(f.form->CurrentDocument().WorkFile());
        }
    }

    void deleteAsksOnceForAService() {
        Fixture f;
        f.Open(Conf);
        f.Select("other");
        f.answers = {MsgResult::No};
        f.form->Services()->DeleteService();
        QCOMPARE(f.Work(), Dos(Conf));
        QVERIFY(f.Item("other"));
        QCOMPARE(f.asked.size(), size_t(1));
        QCOMPARE(f.asked[0].caption, QStringLiteral("Delete"));
        QCOMPARE(f.asked[0].text, QStringLiteral("Are you sure ?\n[other]"));  // which section goes
        QCOMPARE(f.asked[0].icon, MsgIcon::Question);
        QCOMPARE(f.asked[0].buttons, vellicor::MsgButtons::YesNo);

        f.Select("other");
        f.answers = {MsgResult::Yes};
        f.form->Services()->DeleteService();
        QCOMPARE(f.asked.size(), size_t(2));
        QVERIFY(!f.Item("other"));
        QCOMPARE(f.Value("other", "path"), std::string("<absent>"));
        QCOMPARE(f.Value("tail", "path"), std::string("/srv/tail"));
        QVERIFY(!f.unexpected);
    }

    void deleteOfAReservedNameAsksTwice() {
        struct Case {
            std::vector<MsgResult> answers;
            bool erased;
            size_t questions;
        };
        const Case cases[] = {{{MsgResult::No}, false, 1},
                              {{MsgResult::Yes, MsgResult::No}, false, 2},
                              {{MsgResult::Yes, MsgResult::Yes}, true, 2}};
        for (const Case& c : cases) {
            Fixture f;
            f.Open(Conf);
            f.Select("Homes");
            f.answers.assign(c.answers.begin(), c.answers.end());
            f.form->Services()->DeleteService();
            QCOMPARE(f.asked.size(), c.questions);
            if (c.questions == 2) {
                QCOMPARE(f.asked[1].caption, QStringLiteral("!!!Caution!!!"));
                QCOMPARE(f.asked[1].text,
                         QStringLiteral("You will erase a fundamental part of your Config-File. Are you sure ?"));
                QCOMPARE(f.asked[1].icon, MsgIcon::Error);
                QCOMPARE(f.asked[1].buttons, vellicor::MsgButtons::YesNoDefaultNo);  // Enter alone never erases
            }
            QCOMPARE(!f.Item("Homes"), c.erased);
            QCOMPARE(f.Value("Homes", "comment") == "<absent>", c.erased);
        }
    }

    void deleteWithoutSelectionAsksNothing() {
        Fixture f;
        f.Open(Conf);
        f.form->Services()->DeleteService();
        QVERIFY(f.asked.empty());
        QCOMPARE(f.Rows(), 5);
    }

    void deletingTheGlobalSectionResetsTheServiceDefaults() {
        Fixture f;
        f.Open(Conf);
        QCOMPARE(f.form->CurrentDocument().Settings().DefaultService.ReadOnly, false);
        f.Select("global");
        f.answers = {MsgResult::Yes, MsgResult::Yes};
        f.form->Services()->DeleteService();
        QVERIFY(!f.Item("global"));
        vellicor::ServiceSettings defaults = f.form->CurrentDocument().Settings().DefaultService;
        defaults.Name = vellicor::BuiltinServiceDefaults.Name;
        QVERIFY(defaults == vellicor::BuiltinServiceDefaults);
    }

    void duplicateCopiesTheKeysUnderTheNextFreeName() {
        Fixture f;
        f.Open(Conf);
        for (const char* expected : {"Copy of data", "Copy 2 of data", "Copy 3 of data"}) {
            f.Select("data");
            f.form->Services()->DuplicateService();
            QCOMPARE(f.Caption(f.Rows() - 1), std::string(expected));
            QCOMPARE(f.Cell(f.Rows() - 1, 1), QStringLiteral("/srv/data"));
            QCOMPARE(f.Cell(f.Rows() - 1, 2), QStringLiteral("Data share"));
            QCOMPARE(f.Value(expected, "path"), std::string("/srv/data"));
            QCOMPARE(f.Value(expected, "browseable"), std::string("no"));
            // Right after its source, where it sees the global values the source sees.
            const auto sections = f.Sections();
            const auto source = std::find(sections.begin(), sections.end(), "data");
            QVERIFY(source != sections.end() && source + 1 != sections.end());
            QCOMPARE(*(source + 1), std::string(expected));
        }
        // The source and the rest stay as they were; each copy comes with the blank line that followed it.
        const std::string body = "   # the team's files\n   path = /srv/data\n   comment = Data share\n"
                                 "   valid users =\n   some line that is no key\n   browseable = no\n";
        std::string copied = Conf;
        copied.insert(copied.find("[data]\n") + 7 + body.size(),
                      "\n[Copy 3 of data]\n" + body + "\n[Copy 2 of data]\n" + body + "\n[Copy of data]\n" + body);
        QCOMPARE(f.Work(), Dos(copied));
        QVERIFY(f.asked.empty());
    }

    void duplicateOfTheGlobalSectionIsEmpty() {
        Fixture f;
        f.Open(Conf);
        f.Select("global");
        f.form->Services()->DuplicateService();
        QCOMPARE(f.Caption(f.Rows() - 1), std::string("Copy of global"));
        QCOMPARE(f.Cell(f.Rows() - 1, 1), QString());
        QCOMPARE(f.Cell(f.Rows() - 1, 2), QString());
        std::vector<std::string> keys;
        vellicor::ProfileFile(f.form->CurrentDocument().WorkFile()).ReadSection("Copy of global", keys);
        QVERIFY(keys.empty());
        QCOMPARE(f.Sections().back(), std::string("Copy of global"));
    }

    void renameOntoAFreeNameKeepsEveryLineInPlace() {
        Fixture f;
        f.Open(Conf);
        QCOMPARE(Rename(f, "data", "projects"), std::string("projects"));
        std::string expected = Conf;
        expected.replace(expected.find("[data]"), 6, "[projects]");
        QCOMPARE(f.Work(), Dos(expected));
        QVERIFY(f.Item("projects"));
        QVERIFY(f.asked.empty());
    }

    void renameChangingOnlyTheCaseLeavesTheFile() {
        Fixture f;
        f.Open(Conf);
        QCOMPARE(Rename(f, "data", "DATA"), std::string("DATA"));
        QCOMPARE(f.Work(), Dos(Conf));
        QVERIFY(f.Item("DATA"));
    }

    void renameQuestions() {
        // Onto an existing name the rename asks to overwrite; the global section is never renamed but
        // may be copied. No leaves everything as it was.
        using Values = std::vector<std::array<const char*, 3>>;  // section, key, value ("<absent>")
        const std::vector<std::string> unchanged = {"global", "data", "Homes", "other", "tail"};
        const QString overwrite = "Section already exists. Do you want to overwrite it?";
        const QString copy = "Global Service could not be renamed. Do  you want to copy the service";
        struct Case {
            const char* what;
            const char *from, *to;
            MsgResult answer;
            QString question;
            const char* caption;  // the item's caption afterwards
            std::vector<std::string> sections, captions;
            Values values;
            bool defaultsReadOnly;  // of DefaultService, which starts as the built-in defaults
        };
        const Case cases[] = {
            {"onto an existing name, No", "data", "OTHER", MsgResult::No, overwrite, "data", unchanged, unchanged,
             {{"data", "path", "/srv/data"}, {"other", "path", "/srv/other"}}, true},
            // The overwritten section is listed once, by the renamed item, in step with the file.
            {"onto an existing name, Yes", "data", "OTHER", MsgResult::Yes, overwrite, "OTHER",
             {"global", "OTHER", "Homes", "tail"}, {"global", "OTHER", "Homes", "tail"},
             {{"other", "path", "/srv/data"}, {"other", "guest ok", "<absent>"}, {"data", "path", "<absent>"}}, true},
            {"the global section, No", "global", "main", MsgResult::No, copy, "global", unchanged, unchanged,
             {{"global", "workgroup", "WORK"}}, true},
            // The copy is empty, and the service defaults are read again from the global section.
            {"the global section, Yes", "global", "main", MsgResult::Yes, copy, "global",
             {"global", "data", "Homes", "other", "tail", "Copy of global"},
             {"global", "data", "Homes", "other", "tail", "Copy of global"},
             {{"global", "workgroup", "WORK"}, {"Copy of global", "workgroup", "<absent>"}}, false},
        };
        for (const Case& c : cases) {
            Fixture f;
            f.Open(Conf);
            f.form->CurrentDocument().Settings().DefaultService = vellicor::BuiltinServiceDefaults;
            f.Select(c.from);
            f.answers = {c.answer};
            QVERIFY2(Rename(f, c.from, c.to) == c.caption, c.what);
            QVERIFY2(f.asked.size() == 1, c.what);
            QVERIFY2(f.asked[0].caption == "Warning" && f.asked[0].icon == MsgIcon::Warning, c.what);
            QVERIFY2(f.asked[0].text == c.question, c.what);
            if (c.answer == MsgResult::No) QVERIFY2(f.Work() == Dos(Conf), c.what);
            QVERIFY2(f.Sections() == c.sections, c.what);
            QVERIFY2(f.Captions() == c.captions, c.what);
            for (const auto& [section, key, value] : c.values) QVERIFY2(f.Value(section, key) == value, c.what);
            QVERIFY2(f.form->CurrentDocument().Settings().DefaultService.ReadOnly == c.defaultsReadOnly, c.what);
            std::vector<std::string> copied;
            vellicor::ProfileFile(f.form->CurrentDocument().WorkFile()).ReadSection("Copy of global", copied);
            QVERIFY2(copied.empty(), c.what);
        }
    }

    void overwritingKeepsTheMovedSectionsLines() {
        Fixture f;
        f.Open(Conf);
        f.answers = {MsgResult::Yes};
        QCOMPARE(Rename(f, "data", "OTHER"), std::string("OTHER"));
        const std::vector<std::string> lines = vellicor::ProfileFile(f.form->CurrentDocument().WorkFile()).ReadSectionLines("other");
        QVERIFY(std::find(lines.begin(), lines.end(), "   # the team's files") != lines.end());
        QVERIFY(std::find(lines.begin(), lines.end(), "   valid users =") != lines.end());
        QCOMPARE(f.Cell(f.RowOf("OTHER"), 1), QString("/srv/data"));
    }

    void renameOntoAReservedNameShowsItsImage() {
        Fixture f;
        f.Open(Conf);
        Rename(f, "tail", "printers");
        QCOMPARE(f.Item("printers").data(ServicesPage::ImageIndexRole).toInt(), 4);
        f.answers = {MsgResult::Yes};
        Rename(f, "other", "HOMES");
        QCOMPARE(f.Item("HOMES").data(ServicesPage::ImageIndexRole).toInt(), 3);
        QCOMPARE(f.Value("homes", "guest ok"), std::string("yes"));
    }

    void renameOntoTheGlobalNameReloadsTheServiceDefaults() {
        {
            Fixture f;  // a global section exists: overwritten after Yes
            f.Open(Conf);
            f.answers = {MsgResult::Yes};
            Rename(f, "other", "GLOBAL");
            QCOMPARE(f.Item("GLOBAL").data(ServicesPage::ImageIndexRole).toInt(), 2);
            QCOMPARE(f.form->CurrentDocument().Settings().DefaultService.GuestOk, true);
            QCOMPARE(f.form->CurrentDocument().Settings().DefaultService.ReadOnly, true);
        }
        {
            Fixture f;  // no global section yet: the moved service becomes it
            f.Open("[data]\n   path = /srv/data\n   read only = no\n");
            Rename(f, "data", "global");
            QCOMPARE(f.Work(), Dos("[global]\n   path = /srv/data\n   read only = no\n"));
            QCOMPARE(f.form->CurrentDocument().Settings().DefaultService.ReadOnly, false);
        }
    }

    void renameToANameTheFileCannotHoldIsRefused() {
        Fixture f;
        f.Open(Conf);
        for (const char* bad : {"", "   ", "a]b"}) {
            f.asked.clear();
            QCOMPARE(Rename(f, "data", bad), std::string("data"));
            QCOMPARE(f.asked.size(), size_t(1));
            QCOMPARE(f.asked[0].caption, QStringLiteral("Sorry"));
        }
        QCOMPARE(f.Work(), Dos(Conf));
    }

    // The list follows the document: after every command and every undo of one, it has a row
    // exactly for each section of the working copy.
    void rowsFollowTheSectionsThroughCommandsAndTheirUndo() {
        Fixture f;
        f.Open(Conf);
        const struct {
            const char* what;
            std::vector<MsgResult> answers;
            std::function<void()> run;
        } steps[] = {
            {"new", {}, [&] { f.form->Services()->NewService(); }},
            {"duplicate", {}, [&] { f.Select("data"); f.form->Services()->DuplicateService(); }},
            {"rename", {}, [&] { Rename(f, "tail", "printers"); }},
            {"rename over a section", {MsgResult::Yes}, [&] { Rename(f, "other", "data"); }},
            {"delete", {MsgResult::Yes, MsgResult::Yes}, [&] { f.Select("Homes"); f.form->Services()->DeleteService(); }},
        };
        std::vector<std::vector<std::string>> before;
        for (const auto& step : steps) {
            before.push_back(f.Captions());
            f.answers.assign(step.answers.begin(), step.answers.end());
            step.run();
            QVERIFY2(f.Captions() != before.back(), step.what);
            ExpectRowsAreSections(f, step.what);
        }
        QCOMPARE(f.Item("printers").data(ServicesPage::ImageIndexRole).toInt(), 4);
        QCOMPARE(f.RowOf("other"), -1);
        for (auto step = std::rbegin(steps); step != std::rend(steps); ++step) {
            Undo(f);
            ExpectRowsAreSections(f, step->what);
            QVERIFY2(Matched(f.Captions()) == Matched(before.back()), step->what);  // an undone delete brings its row back
            before.pop_back();
        }
        QCOMPARE(f.Work(), Dos(Conf));
        QCOMPARE(f.Item("tail").data(ServicesPage::ImageIndexRole).toInt(), 0);
        QVERIFY(!f.unexpected);
    }

    // An edit that reaches the document through its events, not through the page's commands, still
    // shows in the list: the rows follow the signals, not the commands.
    void editsOfOthersReachTheList() {
        Fixture f;
        f.Open(Conf);
        DocumentEvents& events = *f.form->Events();
        events.CreateService("made elsewhere");
        ExpectRowsAreSections(f, "create");
        QCOMPARE(f.Caption(f.Rows() - 1), std::string("made elsewhere"));
        events.CopyService("data", "copy");
        ExpectRowsAreSections(f, "copy");
        QCOMPARE(f.Cell(f.RowOf("copy"), 1), QString("/srv/data"));
        QCOMPARE(f.Cell(f.RowOf("copy"), 2), QString("Data share"));
        events.MoveService("copy", "tail", true);
        ExpectRowsAreSections(f, "move over a section");
        QCOMPARE(f.Cell(f.RowOf("tail"), 1), QString("/srv/data"));
        events.MoveService("made elsewhere", "homes", true);
        ExpectRowsAreSections(f, "move over another spelling");
        QCOMPARE(f.Item("homes").data(ServicesPage::ImageIndexRole).toInt(), 3);
        events.DeleteService("data");
        ExpectRowsAreSections(f, "delete");
        // A section's lines changed by an editor: its row shows the new path and comment, still selected.
        f.Select("other");
        vellicor::Document& document = f.form->CurrentDocument();
        document.LoadService("other");
        document.Settings().CurrentService.Path = std::string("/srv/moved");
        document.SaveService("other");
        // The list reads a row's path from the document when it is shown: the edit's signal is what
        // makes the views show it again.
        QSignalSpy changed(f.Items(), &QAbstractItemModel::dataChanged);
        events.SectionEdited("other");
        QCOMPARE(changed.count(), 1);
        const int row = f.RowOf("other");
        QVERIFY(changed[0][0].toModelIndex().row() <= row && changed[0][1].toModelIndex().row() >= row);
        QVERIFY(changed[0][0].toModelIndex().column() <= 1 && changed[0][1].toModelIndex().column() >= 1);
        QCOMPARE(f.Cell(row, 1), QString("/srv/moved"));
        QCOMPARE(f.form->Services()->CurrentSectionName(), std::string("other"));
        // Reset reads the list again: a change announced by nothing shows only then.
        document.CreateService("unannounced");
        QCOMPARE(f.RowOf("unannounced"), -1);
        events.Reset();
        ExpectRowsAreSections(f, "reset");
    }

    // An edit that throws announces nothing, and the list keeps every row as it was.
    void aFailedEditLeavesTheRows() {
        Fixture f;
        f.Open(Conf);
        DocumentEvents& events = *f.form->Events();
        QSignalSpy added(&events, &DocumentEvents::sectionAdded);
        QSignalSpy removed(&events, &DocumentEvents::sectionRemoved);
        QSignalSpy renamed(&events, &DocumentEvents::sectionRenamed);
        const std::vector<std::string> rows = f.Captions();
        const struct {
            const char* what;
            std::function<void()> edit;
        } failing[] = {
            {"create of a taken name", [&] { events.CreateService("data"); }},
            {"copy onto a taken name", [&] { events.CopyService("data", "other"); }},
            {"move onto a taken name", [&] { events.MoveService("data", "other", false); }},
        };
        for (const auto& c : failing) {
            bool threw = false;
            try {
                c.edit();
            } catch (const vellicor::Error&) {
                threw = true;
            }
            QVERIFY2(threw, c.what);
            QVERIFY2(f.Captions() == rows, c.what);
        }
        QCOMPARE(added.count() + removed.count() + renamed.count(), 0);
        QCOMPARE(f.Work(), Dos(Conf));
    }

    // A rename the working copy cannot take leaves the row's caption and picture as they were.
    void aRenameThatFailsLeavesTheRow() {
        Fixture f;
        f.Open(Conf);
        // A folder in the working copy's place: no user, root included, can write the file.
        const std::string work = f.form->CurrentDocument().WorkFile();
        std::filesystem::remove(work);
        std::filesystem::create_directory(work);
        std::string typed = "printers";
        vellicor::RunCommand([&] { f.form->Services()->CaptionEdited(f.Item("tail"), typed); });  // as the list runs it
        QCOMPARE(f.asked.size(), size_t(1));
        QCOMPARE(f.asked[0].icon, MsgIcon::Error);
        QCOMPARE(f.RowOf("printers"), -1);
        QCOMPARE(f.Item("tail").data(ServicesPage::ImageIndexRole).toInt(), 0);
        std::filesystem::remove(work);
    }
};

VELLICOR_UI_TEST(ServicesCommandsTest)
#include "ui_services_commands.moc"
