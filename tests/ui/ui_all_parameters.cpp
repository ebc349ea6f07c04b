// The "All parameters" table in the section editor and for the global section: its rows from a stored
// catalogue, edits by type that change only their line, one state with the other tabs, unknown keys
// kept, the filter, and the help of the current row.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QValidator>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "AdvancedGlobalsDialog.h"
#include "AllParametersModel.h"
#include "AllParametersView.h"
#include "ParameterHelp.h"
#include "../unit/model_SambaCatalogue.h"
#include "ui_services_fixture.h"

using namespace services_test;

namespace {

// Edits Samba parameters through the table of the section editor and of the advanced global form,
// and compares the working file before and after. init() installs a stored catalogue and a stored
// manual excerpt, which the process shares, so rows, defaults and help do not depend on the Samba
// installed. Table finds rows by name and edits them through the table's own delegate; Modify()
// opens a section in the modal editor and leaves by OK or Abort. Widgets must be read while their
// dialog is open, so those checks sit in the callback, and checks of the file come after it.
const std::string Shares =
    "[global]\n"
    "   workgroup = HOME\n"
    "   public = yes\n"
    "   log level = 2\n"
    "[data]\n"
    "   path = /srv/data\n"
    "   Writeable = yes\n"
    "   max connections = 12\n"
    "   case sensitive = sometimes\n"
    "   vfs objects = acl_xattr\n"
    "   frobnicate level = 3\n"
    "   comment = Team files\n";

// The stored excerpt of smb.conf(5) as the help of this run, so no test formats the installed page.
void InstallExcerptHelp() {
    // Binary mode hands the bytes to SplitManPage() as they are stored.
    std::ifstream in(std::string(VELLICOR_TEST_DATA) + "/smb.conf.5-excerpt.txt", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    vellicor::InstallHelp(vellicor::SplitManPage(bytes.str()), "");
}

// The table as the user sees it, by the name column.
struct Table {
    // Plain pointers into the dialog, valid as long as it lives: make a Table inside the callback
    // and do not keep it. The order of the two members matters, since the constructor looks for
    // table inside view, which must be set first.
    AllParametersView* view;
    QTableView* table;

    explicit Table(QWidget* host)
        : view(Control<AllParametersView>(host, "AllParametersView")), table(Control<QTableView>(view, "ParameterTable")) {}
    // The model the table displays, after filter and sorting. Row numbers hold until the filter or
    // the order changes, so the helpers look a row up by name at each call.
    QAbstractItemModel* Shown() const { return table->model(); }
    // Compares exactly, case included, with the spelling the row shows: "Writeable" is found where
    // the file writes it so, "read only" is not. A row the filter hides gives -1 as well.
    int RowNamed(const QString& name) const {
        for (int row = 0; row < Shown()->rowCount(); ++row)
            if (Shown()->index(row, AllParametersModel::NameColumn).data().toString() == name) return row;
        return -1;
    }
    // A missing row gives a text that no cell holds, so a failed comparison says what was wrong.
    QString Cell(const QString& name, int column) const {
        const int row = RowNamed(name);
        return row < 0 ? QStringLiteral("<no row>") : Shown()->index(row, column).data().toString();
    }
    QModelIndex Value(const QString& name) const { return Shown()->index(RowNamed(name), AllParametersModel::ValueColumn); }
    // Edits the value through the table's own editor for its type: Choose sets the editor's value.
    QWidget* Edit(const QString& name, const std::function<void(QWidget*)>& choose) const {
        // Goes through the steps of a real edit: make the editor, load the value, let choose act,
        // store the result. The store happens even if choose changes nothing, and several tests
        // use that to show that an untouched editor stages no change.
        const QModelIndex index = Value(name);
        auto* delegate = table->itemDelegateForColumn(AllParametersModel::ValueColumn);
        QWidget* editor = delegate->createEditor(table->viewport(), QStyleOptionViewItem(), index);
        delegate->setEditorData(editor, index);
        choose(editor);
        delegate->setModelData(editor, table->model(), index);
        // Deleted when control returns to the event loop, not here, so the caller may still look
        // at the returned editor, for instance at its class, within the same callback.
        editor->deleteLater();
        return editor;
    }
};

// Opens the service in the editor, lets work act on it, then OK or Abort.
void Modify(Fixture& f, const std::string& service, const std::function<void(SectionEditorDialog*)>& work, bool ok = true) {
    f.Select(service);
    bool shown = false;
    WhenModal([&](QWidget* dialog) {
        // A failed check inside work returns from work alone, so the button below is still clicked
        // and the dialog closes.
        shown = dialog == SectionEditor;
        work(SectionEditor);
        Control<QPushButton>(SectionEditor, ok ? "okButton" : "abortButton")->click();
    });
    f.form->Services()->ModifyService();
    // Without this a dialog that never opened would go unnoticed wherever the test expects an
    // unchanged file.
    QVERIFY(shown);
}

// Replaces the first occurrence and nothing else; a line that also stands in [global] would be
// changed there. If the line is missing, the result is a message that cannot equal the file, so
// the comparison fails and names the line.
std::string Replaced(std::string text, const std::string& line, const std::string& by) {
    const auto at = text.find(line);
    if (at == std::string::npos) return "<line not found: " + line + ">";
    return text.replace(at, line.size(), by);
}

} // namespace

class AllParametersTest : public QObject {
    Q_OBJECT
    std::unique_ptr<vellicor::test::InstalledSambaExcerpt> samba_;

private slots:
    // Runs before each test. Installing the help again also undoes the test that replaces it with
    // a "No help" message.
    void init() {
        samba_ = std::make_unique<vellicor::test::InstalledSambaExcerpt>();
        InstallExcerptHelp();
    }
    // Destroys the excerpt between tests. The assignment in init() would otherwise build the new
    // one while the old one still existed.
    void cleanup() { samba_.reset(); }

    void shareRowsShowTheFileAndWhatItInherits() {
        Fixture f;
        f.Open(Shares);
        Modify(f, "data", [](SectionEditorDialog* editor) {
            const Table t(editor);
            // The rows show the ways a value can come about. "guest ok" is yes because [global]
            // sets public, its synonym; "browseable" is set nowhere and shows the default;
            // "sometimes" is no word for case sensitive, so it is shown as written and marked as
            // ignored.
            struct Case {
                const char* name;
                const char* value;
                const char* from;
                const char* notes;
            } cases[] = {
                {"path", "/srv/data", "this section", ""},
                {"Writeable", "yes", "this section", "inverted synonym of read only (yes here is no there)"},
                {"case sensitive", "sometimes", "this section", "invalid value, ignored"},
                {"guest ok", "yes", "[global]", ""},
                {"browseable", "Yes", "Samba's default", ""},
                {"frobnicate level", "3", "this section", "unknown to this Samba"},
            };
            for (const Case& c : cases) {
                QCOMPARE(t.Cell(c.name, AllParametersModel::ValueColumn), QString(c.value));
                QCOMPARE(t.Cell(c.name, AllParametersModel::SourceColumn), QString(c.from));
                QCOMPARE(t.Cell(c.name, AllParametersModel::MarksColumn), QString(c.notes));
            }
            QCOMPARE(t.RowNamed("workgroup"), -1);  // a global parameter has no place in a share
            QCOMPARE(t.RowNamed("read only"), -1);  // its row carries the file's name, Writeable
        });
    }

    void globalRowsOnTheAdvancedFormAndItsOkWritesThem() {
        Fixture f;
        f.Open(Shares);
        // Taken after the file is opened: the text in Shares ends its lines with \n, the working
        // file with \r\n, so Shares itself would not do for the comparison.
        const std::string before = f.Work();
        WhenModal([&](QWidget* dialog) {
            // Null if another dialog came up, and the check below then fails instead of reading a
            // wrong window.
            auto* advanced = qobject_cast<AdvancedGlobalsDialog*>(dialog);
            QVERIFY(advanced);
            const Table t(advanced);
            QVERIFY(t.view->isVisible());
            QCOMPARE(t.Cell("workgroup", AllParametersModel::ValueColumn), QString("HOME"));
            QCOMPARE(t.Cell("public", AllParametersModel::MarksColumn), QString("synonym of guest ok"));
            // A share parameter has a row here too, because in the global section it sets the
            // default for the shares.
            QCOMPARE(t.Cell("read only", AllParametersModel::SourceColumn), QString("Samba's default"));
            t.Edit("workgroup", [](QWidget* editor) { static_cast<QLineEdit*>(editor)->setText("OFFICE"); });
            Control<QPushButton>(advanced, "okButton")->click();
        });
        f.Control<QPushButton>("advancedGlobalsButton")->click();
        // Equality of the whole text proves that the one word changed and that spelling, order and
        // unknown keys stayed.
        QCOMPARE(f.Work(), Replaced(before, "workgroup = HOME", "workgroup = OFFICE"));
        QCOMPARE(f.Control<QLineEdit>("workgroup")->text(), QString("OFFICE"));  // the global page shows it
        QVERIFY(f.form->CurrentDocument().Modified());
    }

    void theLogLevelsDefaultIsTheServersOnTheTableAsOnThePage() {
        // testparm reports its own level as the default; the server's is 0.
        Fixture f;
        // No log level line, so page and table both have to show a default.
        f.Open("[global]\n   workgroup = HOME\n[data]\n   path = /srv\n");
        QCOMPARE(f.Control<QLineEdit>("log level")->text(), QString("0"));
        // This test changes nothing in the file, so the flag is the sole proof that the checks in
        // the callback ran.
        bool shown = false;
        WhenModal([&](QWidget* dialog) {
            auto* advanced = qobject_cast<AdvancedGlobalsDialog*>(dialog);
            QVERIFY(advanced);
            const Table t(advanced);
            QCOMPARE(t.Cell("log level", AllParametersModel::ValueColumn), QString("0"));
            QCOMPARE(t.Cell("log level", AllParametersModel::SourceColumn), QString("Samba's default"));
            shown = true;
            Control<QPushButton>(advanced, "abortButton")->click();
        });
        f.Control<QPushButton>("advancedGlobalsButton")->click();
        QVERIFY(shown);
    }

    void editsByTypeWriteTheirKeyAndOnlyThatLine() {
        struct Case {
            const char* name;
            const char* editorKind;  // the editor the type gets
            QString typed;           // a list's word or a field's text
            const char* line;        // the line before
            const char* after;       // its text after OK
        } cases[] = {
            {"Writeable", "QComboBox", "no", "   Writeable = yes\r\n", ""},  // read only's default: the line goes
            // The "Toggles" tab's box holds this one: it writes the flag in its own spelling.
            {"case sensitive", "QComboBox", "Yes", "   case sensitive = sometimes\r\n", "   case sensitive = yes\r\n"},
            {"max connections", "QLineEdit", "30", "   max connections = 12\r\n", "   max connections = 30\r\n"},
            {"vfs objects", "QLineEdit", "acl_xattr fruit", "   vfs objects = acl_xattr\r\n",
             "   vfs objects = acl_xattr fruit\r\n"},
            {"frobnicate level", "QLineEdit", "4", "   frobnicate level = 3\r\n", "   frobnicate level = 4\r\n"},
            {"create mask", "QLineEdit", "0700", "   comment = Team files\r\n",
             "   comment = Team files\r\n   create mask = 0700\r\n"},
        };
        for (const Case& c : cases) {
            // A new fixture for each case, so that an edit is compared with the untouched file and
            // not with the result of the one before.
            Fixture f;
            f.Open(Shares);
            const std::string before = f.Work();
            Modify(f, "data", [&](SectionEditorDialog* editor) {
                const Table t(editor);
                QWidget* used = t.Edit(c.name, [&](QWidget* widget) {
                    // A list is set by the index of its word, a field by its text. A word the list
                    // lacks gives index -1, which clears the choice, and the comparison with the
                    // typed word fails.
                    if (auto* list = qobject_cast<QComboBox*>(widget)) list->setCurrentIndex(list->findText(c.typed));
                    else static_cast<QLineEdit*>(widget)->setText(c.typed);
                });
                // inherits() compares class names and accepts derived classes, so an editor may be
                // a subclass of the one named.
                QVERIFY2(used->inherits(c.editorKind), c.name);
                // The cell holds the word as typed, while the file may get another spelling: "Yes"
                // here, "yes" in the line for case sensitive.
                QCOMPARE(t.Cell(c.name, AllParametersModel::ValueColumn), c.typed);
            });
            // An edit may replace a line, remove it or add one. Writeable = no means read only =
            // yes, the default, so its line disappears; create mask had no line and is added at
            // the end of the section. Both sides become QString so that a failure prints them.
            QCOMPARE(QString::fromStdString(f.Work()), QString::fromStdString(Replaced(before, c.line, c.after)));
        }
    }

    // Samba spells a flag's values several ways ("No", "False", "0"); the list offers one word for each.
    void anEnumerationsListOffersOneWordPerValue() {
        Fixture f;
        f.Open("[global]\n   workgroup = HOME\n[data]\n   path = /srv\n   case sensitive = true\n");
        Modify(f, "data", [](SectionEditorDialog* editor) {
            const Table t(editor);
            t.Edit("case sensitive", [](QWidget* widget) {
                auto* list = qobject_cast<QComboBox*>(widget);
                QVERIFY(list);
                QStringList words;
                for (int i = 0; i < list->count(); ++i) words << list->itemText(i);
                // One entry for each value, though Samba accepts more spellings; "true" from the
                // file has to select Yes.
                QCOMPARE(words, QStringList({"No", "Yes", "Auto"}));
                QCOMPARE(list->currentText(), QString("Yes"));  // the file's "true"
            });
            // Edit() has stored the untouched choice by now. If that counted as a change, OK would
            // rewrite "true" as another word for the same value.
            QVERIFY(!t.view->Changed());  // left where it opened: the file's spelling stays
        }, false);
    }

    void fieldsRefuseWhatTheTypeCannotHold() {
        Fixture f;
        f.Open(Shares);
        Modify(f, "data", [](SectionEditorDialog* editor) {
            const Table t(editor);
            const struct {
                const char* name;
                const char* refused;
            } cases[] = {{"max connections", "many"}, {"create mask", "0789"}, {"max connections", "12abc"}};
            for (const auto& c : cases) {
                t.Edit(c.name, [&](QWidget* widget) {
                    auto* edit = qobject_cast<QLineEdit*>(widget);
                    // The validator is asked directly, because QLineEdit::setText() does not
                    // consult it.
                    QVERIFY2(edit && edit->validator(), c.name);
                    QString text = c.refused;
                    // validate() takes text and cursor position by reference and may change both,
                    // hence the local copies.
                    int at = 0;
                    // Intermediate counts as refused too, since just Acceptable lets the user
                    // finish the field. "0789" fails on 8 and 9, which are not octal digits, and
                    // "12abc" shows that a good beginning is not enough.
                    QVERIFY2(edit->validator()->validate(text, at) != QValidator::Acceptable, c.refused);
                });
            }
            t.Edit("mangling char", [](QWidget* widget) { QCOMPARE(static_cast<QLineEdit*>(widget)->maxLength(), 1); });
            // The edits above have all stored their editor's untouched value, and none may count
            // as a change.
            QVERIFY(!t.view->Changed());
        }, false);
    }

    void theTabsAndTheTableShowOneStateAndOkWritesEachOnce() {
        Fixture f;
        f.Open(Shares);
        const std::string before = f.Work();
        Modify(f, "data", [](SectionEditorDialog* editor) {
            const Table t(editor);
            // One direction, from a tab's field to the table; the edit of path below goes the
            // other way. Neither waits for OK.
            Control<QLineEdit>(editor, "comment")->setText("Shared team files");  // comment, on "Basics"
            QCOMPARE(t.Cell("comment", AllParametersModel::ValueColumn), QString("Shared team files"));
            t.Edit("path", [](QWidget* widget) { static_cast<QLineEdit*>(widget)->setText("/srv/team"); });
            QCOMPARE(Control<QLineEdit>(editor, "path")->text(), QString("/srv/team"));
            t.Edit("Writeable", [](QWidget* widget) {
                auto* list = static_cast<QComboBox*>(widget);
                list->setCurrentIndex(list->findText("no"));
            });
            QVERIFY(Control<QCheckBox>(editor, "readOnly")->isChecked());  // read only, the right way round
            // Clearing the box turns Writeable from no back to yes, the value in the file. Its
            // line is therefore missing from the expected changes: comment and path are the two
            // that differ.
            Control<QCheckBox>(editor, "readOnly")->setChecked(false);
            QCOMPARE(t.Cell("Writeable", AllParametersModel::ValueColumn), QString("yes"));
        });
        std::string expected = Replaced(before, "comment = Team files", "comment = Shared team files");
        expected = Replaced(expected, "path = /srv/data", "path = /srv/team");
        QCOMPARE(f.Work(), expected);
    }

    void theMaskCaseAndCharacterControlsShareTheTablesState() {
        Fixture f;
        f.Open(Shares);
        const std::string before = f.Work();
        Modify(f, "data", [](SectionEditorDialog* editor) {
            const Table t(editor);
            // The digits of 0750 are split over the three boxes: 7 is rwx for the user, 5 is rx
            // for the group, 0 is nothing for all others.
            t.Edit("create mask", [](QWidget* widget) { static_cast<QLineEdit*>(widget)->setText("0750"); });
            QCOMPARE(Control<QComboBox>(editor, "createMaskUser")->currentText(), QString("rwx"));
            QCOMPARE(Control<QComboBox>(editor, "createMaskGroup")->currentText(), QString("rx"));
            QCOMPARE(Control<QComboBox>(editor, "createMaskAll")->currentText(), QString("(none)"));
            Control<QComboBox>(editor, "createMaskAll")->setCurrentIndex(4);  // r for all
            // r is worth 4, so the last digit goes from 0 to 4 and 0750 becomes 0754.
            QCOMPARE(t.Cell("create mask", AllParametersModel::ValueColumn), QString("0754"));
            Control<QComboBox>(editor, "defaultCase")->setCurrentIndex(1);
            // Lowered before comparing, so the check does not depend on the case in which the
            // table shows the word.
            QCOMPARE(t.Cell("default case", AllParametersModel::ValueColumn).toLower(), QString("upper"));
            editor->SetManglingCode('^');
            QCOMPARE(t.Cell("mangling char", AllParametersModel::ValueColumn), QString("^"));
        });
        const std::string work = f.Work();
        // The file had none of the three parameters, so OK adds exactly three lines. The suffix in
        // 3L gives both sides the same type, which QCOMPARE requires.
        QCOMPARE(std::count(work.begin(), work.end(), '\n') - std::count(before.begin(), before.end(), '\n'), 3L);
        for (const char* line : {"create mask = 0754\r\n", "default case = upper\r\n", "mangling char = ^\r\n"})
            QVERIFY2(work.find(line) != std::string::npos, line);
        // The first and the last occurrence are the same place, so the mask changed both in the
        // table and in the boxes has one line.
        QCOMPARE(work.find("create mask"), work.rfind("create mask"));  // written once
    }

    // A value the file cannot hold (a last "\\" would join the next line to it) is refused: the row
    // keeps its value, the table says why, and OK writes nothing.
    void aRefusedValueKeepsTheRowAndSaysWhy() {
        Fixture f;
        f.Open(Shares);
        const std::string before = f.Work();
        Modify(f, "data", [](SectionEditorDialog* editor) {
            const Table t(editor);
            auto* message = Control<QLabel>(t.view, "ParameterMessage");
            QVERIFY(message->text().isEmpty());
            t.Edit("comment", [](QWidget* widget) { static_cast<QLineEdit*>(widget)->setText("Team files\\"); });
            // Edit() has already tried to store the value, so this shows that the model kept the
            // old one.
            QCOMPARE(t.Cell("comment", AllParametersModel::ValueColumn), QString("Team files"));
            QVERIFY2(message->text().startsWith("comment takes "), qPrintable(message->text()));
            QVERIFY(!t.view->Changed());
            // The next edit that is taken clears the message.
            t.Edit("comment", [](QWidget* widget) { static_cast<QLineEdit*>(widget)->setText("Team"); });
            QCOMPARE(message->text(), QString());
            // Back to the text in the file. OK then has nothing to write, and the comparison below
            // would show any trace of the refused value.
            t.Edit("comment", [](QWidget* widget) { static_cast<QLineEdit*>(widget)->setText("Team files"); });
        });
        QCOMPARE(f.Work(), before);
        // The fixture records in asked what the program puts to the user; empty means that no box
        // interrupted the edit.
        QVERIFY(f.asked.empty());  // said in the table, not in a box
    }

    // Only a line of the section can be reset: an inherited row offers no Reset, and a reset asked for
    // anyway (its shortcut) stages nothing. For the global section OK then leaves the document unmodified.
    void anInheritedRowOffersNoReset() {
        // Shared by both dialogs: the rows in inherited must offer no reset, the row own must. The
        // second half matters, since a button that was always disabled would pass the first.
        const auto resetInherited = [](QWidget* host, std::initializer_list<const char*> inherited, const char* own) {
            const Table t(host);
            auto* reset = Control<QPushButton>(t.view, "ResetButton");
            for (const char* name : inherited) {
                t.view->SelectParameter(name);
                QVERIFY2(!reset->isEnabled(), name);
                // Called directly, because click() on a disabled button does nothing and would
                // prove nothing about the method behind the shortcut.
                t.view->ResetCurrentClick();
                QVERIFY2(!t.view->Changed(), name);
                QCOMPARE(t.Cell(name, AllParametersModel::SourceColumn) == "this section", false);
            }
            t.view->SelectParameter(own);
            QVERIFY(reset->isEnabled());
        };
        {
            Fixture f;
            f.Open(Shares);
            const std::string before = f.Work();
            Modify(f, "data", [&](SectionEditorDialog* editor) { resetInherited(editor, {"guest ok", "browseable"}, "path"); });
            QCOMPARE(f.Work(), before);
        }
        Fixture f;
        f.Open(Shares);
        const std::string before = f.Work();
        bool shown = false;
        WhenModal([&](QWidget* dialog) {
            auto* advanced = qobject_cast<AdvancedGlobalsDialog*>(dialog);
            QVERIFY(advanced);
            shown = true;
            // The file sets neither "read only" nor "server string" in [global], so for this
            // section the inherited value is Samba's default.
            resetInherited(advanced, {"read only", "server string"}, "workgroup");
            Control<QPushButton>(advanced, "okButton")->click();
        });
        f.Control<QPushButton>("advancedGlobalsButton")->click();
        QVERIFY(shown);
        QCOMPARE(f.Work(), before);
        // Checked beside the text: an OK that wrote the same bytes again would leave the text
        // equal but could still mark the document as modified.
        QVERIFY(!f.form->CurrentDocument().Modified());
    }

    void resetRemovesTheLineAndTheTabShowsTheInheritedValue() {
        Fixture f;
        f.Open(Shares);
        const std::string before = f.Work();
        Modify(f, "data", [](SectionEditorDialog* editor) {
            const Table t(editor);
            t.view->SelectParameter("path");
            Control<QPushButton>(t.view, "ResetButton")->click();
            // [global] sets no path, so what remains after the reset is Samba's default, and the
            // field on the tab becomes empty with it.
            QCOMPARE(t.Cell("path", AllParametersModel::SourceColumn), QString("Samba's default"));
            QCOMPARE(Control<QLineEdit>(editor, "path")->text(), QString());
            // A key the catalogue does not know can be reset as well; its line goes like any
            // other.
            t.view->SelectParameter("frobnicate level");
            Control<QPushButton>(t.view, "ResetButton")->click();
        });
        // The replaced texts include the indent and the \r\n, so the whole line goes and no empty
        // one is left behind.
        QCOMPARE(f.Work(), Replaced(Replaced(before, "   path = /srv/data\r\n", ""), "   frobnicate level = 3\r\n", ""));
    }

    // A reset in the table removes the section's line even where a control of another tab holds the
    // setting and shows no change: the value the section inherits is the one the line gave.
    void resetOfALineThatRepeatsTheInheritedValueRemovesItThoughATabHoldsIt() {
        // The lines of [data] under test repeat what the section would have without them: guest ok
        // and comment stand in [global] too, browseable = yes and max connections = 0 are the
        // defaults. Removing one changes no value, so the control on the tab looks the same before
        // and after.
        const std::string text =
            "[global]\n"
            "   workgroup = HOME\n"
            "   guest ok = yes\n"
            "   comment = Team files\n"
            "[data]\n"
            "   path = /srv/data\n"
            "   guest ok = yes\n"
            "   browseable = yes\n"
            "   comment = Team files\n"
            "   max connections = 0\n";
        const struct {
            const char* name;     // the row reset
            const char* control;  // the control of another tab that shows the same setting
            const char* line;     // the section's line that goes
        } cases[] = {
            {"guest ok", "guestOk", "   guest ok = yes\r\n"},
            {"browseable", "browseable", "   browseable = yes\r\n"},
            {"comment", "comment", "   comment = Team files\r\n"},
            {"max connections", "maxConnections", "   max connections = 0\r\n"},
        };
        for (const auto& c : cases) {
            Fixture f;
            f.Open(text);
            const std::string before = f.Work();
            Modify(f, "data", [&](SectionEditorDialog* editor) {
                const Table t(editor);
                // Makes sure the case is the intended one: the setting really has a control on
                // another tab.
                QVERIFY2(editor->findChild<QWidget*>(c.control), c.control);
                t.view->SelectParameter(c.name);
                Control<QPushButton>(t.view, "ResetButton")->click();
                QVERIFY2(t.Cell(c.name, AllParametersModel::SourceColumn) != QString("this section"), c.name);
            });
            // The section's line goes; the global section's line of the same text stays.
            const auto header = before.find("[data]");
            // The search starts at the [data] header, because "guest ok = yes" and the comment
            // stand earlier in [global] with the same text. Replaced() would take that first one,
            // so it is not used here.
            const auto at = before.find(c.line, header);
            QVERIFY2(at != std::string::npos, c.line);
            // erase() works on a copy, so before stays as it was read.
            QCOMPARE(QString::fromStdString(f.Work()),
                     QString::fromStdString(std::string(before).erase(at, std::strlen(c.line))));
        }
    }

    void abortWritesNothingAndAnUntouchedOkKeepsEveryByte() {
        // Two runs with one expected result. With Abort, a table row and a tab's field are changed
        // first and must not reach the file; with OK nothing is touched, and even the invalid
        // "sometimes" and the unknown key must come back byte for byte.
        for (const bool ok : {false, true}) {
            Fixture f;
            f.Open(Shares);
            const std::string before = f.Work();
            Modify(f, "data", [ok](SectionEditorDialog* editor) {
                const Table t(editor);
                QCOMPARE(t.Cell("frobnicate level", AllParametersModel::ValueColumn), QString("3"));
                if (!ok) t.Edit("frobnicate level", [](QWidget* widget) { static_cast<QLineEdit*>(widget)->setText("9"); });
                if (!ok) Control<QLineEdit>(editor, "comment")->setText("changed");
            }, ok);
            QCOMPARE(f.Work(), before);
        }
    }

    void theFilterMatchesNamesAndHelpAndTheToggleShowsTheSectionsOwn() {
        Fixture f;
        // [data] is the last section of Shares, so the added line belongs to it. The catalogue has
        // no "view level", which gives the filter a name with "view" beside the help text that has
        // it.
        f.Open(Shares + "   view level = 1\n");
        Modify(f, "data", [](SectionEditorDialog* editor) {
            const Table t(editor);
            auto* filter = Control<QLineEdit>(t.view, "ParameterFilterEdit");
            const int all = t.Shown()->rowCount();
            // In capitals to show that case does not matter: it finds "wide links".
            filter->setText("LINKS");
            QCOMPARE(t.Shown()->rowCount(), 1);
            QCOMPARE(t.Cell("wide links", 0), QString("wide links"));
            filter->setText("net view");  // only in browseable's help
            QCOMPARE(t.Shown()->rowCount(), 1);
            QCOMPARE(t.Cell("browseable", 0), QString("browseable"));
            filter->setText("yes");  // in names nowhere; in the help of several; then in name order
            QVERIFY(t.Shown()->rowCount() >= 2);
            // Compares neighbours, so a single pair out of order fails; a strict "less than" also
            // rules out a name listed twice.
            for (int row = 1; row < t.Shown()->rowCount(); ++row)
                QVERIFY(t.Shown()->index(row - 1, 0).data().toString().compare(t.Shown()->index(row, 0).data().toString(),
                                                                               Qt::CaseInsensitive) < 0);
            filter->setText("view");  // a name that holds it comes before a help that does ("net view")
            QCOMPARE(t.Shown()->rowCount(), 2);
            QCOMPARE(t.Shown()->index(0, 0).data().toString(), QString("view level"));
            QCOMPARE(t.Shown()->index(1, 0).data().toString(), QString("browseable"));
            QCOMPARE(t.table->currentIndex().row(), 0);  // the help follows the first match, not a hidden row
            filter->clear();
            QCOMPARE(t.Shown()->rowCount(), all);
            // Keeps the rows set in this section and hides inherited ones such as guest ok,
            // although that one has a value from [global].
            Control<QCheckBox>(t.view, "OnlySetBox")->setChecked(true);
            QStringList own;
            for (int row = 0; row < t.Shown()->rowCount(); ++row) own << t.Shown()->index(row, 0).data().toString();
            own.sort();
            // The seven lines of [data] and the added view level make eight. sort() puts capitals
            // before small letters, so Writeable comes first.
            QCOMPARE(own, QStringList({"Writeable", "case sensitive", "comment", "frobnicate level", "max connections",
                                       "path", "vfs objects", "view level"}));
        }, false);
    }

    void theHelpPaneShowsTheCurrentRowsParagraph() {
        Fixture f;
        f.Open(Shares);
        Modify(f, "data", [](SectionEditorDialog* editor) {
            const Table t(editor);
            // The table's tab is brought to the front first, as it would be when a user reads the
            // pane.
            Control<QTabWidget>(editor, "tabs")->setCurrentWidget(t.view);
            auto* pane = Control<QPlainTextEdit>(t.view, "HelpPane");
            t.view->SelectParameter("Writeable");
            QVERIFY2(pane->toPlainText().contains("Inverted synonym for read only."), qPrintable(pane->toPlainText()));
            QVERIFY(pane->toPlainText().contains("Default: read only = yes"));
            t.view->SelectParameter("frobnicate level");
            QVERIFY(pane->toPlainText().contains("unknown to this Samba"));
        }, false);
        // Replaces the help of the whole process between two openings of the editor. With no
        // paragraphs installed, the pane shows the reason given here. The next init() installs the
        // excerpt again.
        vellicor::InstallHelp({}, "No help: the manual page smb.conf(5) is not installed.");
        Modify(f, "data", [](SectionEditorDialog* editor) {
            const Table t(editor);
            Control<QTabWidget>(editor, "tabs")->setCurrentWidget(t.view);
            t.view->SelectParameter("path");
            QCOMPARE(Control<QPlainTextEdit>(t.view, "HelpPane")->toPlainText(),
                     QString("No help: the manual page smb.conf(5) is not installed."));
        }, false);
    }

    void f1OnAnEditorControlShowsItsHelp() {
        Fixture f;
        f.Open(Shares);
        Modify(f, "data", [](SectionEditorDialog* editor) {
            Control<QTabWidget>(editor, "tabs")->setCurrentIndex(0);
            auto* readOnly = Control<QCheckBox>(editor, "readOnly");
            // HelpForFocus() goes by the control that has the focus, so the focus must be set
            // first.
            readOnly->setFocus();
            editor->HelpForFocus();
            auto* window = editor->findChild<QDialog*>("ParameterHelpWindow");
            QVERIFY(window);
            QVERIFY(window->isVisible());
            QVERIFY(Control<QPlainTextEdit>(window, "HelpText")->toPlainText().startsWith("read only (share)"));
            window->close();
        }, false);
    }

    // F1 is the field's help alone: no menu item shares the key, so the keyboard reaches the help.
    void theF1KeyOnAFieldOfTheGlobalPageOpensItsHelp() {
        Fixture f;
        f.Open(Shares);
        // An action with F1 as its shortcut would compete with the field for the key, and the key
        // press might never arrive there.
        for (QAction* action : f.form->findChildren<QAction*>())
            QVERIFY2(!action->shortcuts().contains(QKeySequence(Qt::Key_F1)), qPrintable(action->objectName()));
        f.Control<QTabWidget>("visualPages")->setCurrentWidget(f.Control<QWidget>("globalTab"));
        f.form->show();
        // Keyboard focus needs an active window, so the test waits for activation before it sets
        // the focus and presses the key.
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        auto* level = f.Control<QLineEdit>("log level");
        level->setFocus();
        QTest::keyClick(level, Qt::Key_F1);
        auto* window = f.form->findChild<QDialog*>("ParameterHelpWindow");
        QVERIFY(window);
        QVERIFY(Control<QPlainTextEdit>(window, "HelpText")->toPlainText().startsWith("log level (global)"));
        delete window;
    }

    void f1OnTheGlobalPageShowsTheFieldsHelp() {
        Fixture f;
        f.Open(Shares);
        const struct {
            const char* control;
            const char* shown;  // the start of the window's text; null: no window, the catalogue lacks it
        } cases[] = {{"log level", "log level (global)"}, {"config file", nullptr}};
        for (const auto& c : cases) {
            // Removes the window of the previous case. Otherwise findChild() would find it again,
            // and the case that expects no window would fail. delete takes effect at once, while a
            // window that is merely closed may remain a child of the form.
            if (auto* old = f.form->findChild<QDialog*>("ParameterHelpWindow")) delete old;
            f.Control<QWidget>(c.control)->setFocus();
            f.form->GlobalPageHelp();
            auto* window = f.form->findChild<QDialog*>("ParameterHelpWindow");
            // Compares presence with expectation, so a window that appears for "config file" fails
            // just like one that is missing for "log level".
            QCOMPARE(window != nullptr, c.shown != nullptr);
            if (window) QVERIFY(Control<QPlainTextEdit>(window, "HelpText")->toPlainText().startsWith(c.shown));
        }
    }
};

VELLICOR_UI_TEST(AllParametersTest)
#include "ui_all_parameters.moc"
