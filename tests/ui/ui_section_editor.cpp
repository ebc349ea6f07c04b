// The section editor on real working copies: every control round-trips its field, each change
// writes its own key, renaming, the global section, the buttons beside the fields.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <string_view>

#include "ui_services_fixture.h"

using namespace services_test;
using vellicor::MsgResult;

namespace {

// How Change operates a control. Text, Spin, Mask, Char and Copy take their new value from the
// row's changedTo, while Bool and Case flip whatever the control shows, which is why those rows
// can leave changedTo null.
enum class Kind { Text, Bool, Spin, Mask, Case, Char, Copy };

// One expected edit, used twice by eachControlWritesItsOwnKey: on [share], where the key starts as
// inFile and ends as changedTo, and on the empty [plain], where the control starts at its default
// and the key ends as fromEmpty. For "guest ok" the click turns yes into the default no, so the
// line goes; on [plain] the same click writes yes.
struct FieldRow {
    const char* key;
    const char* inFile;      // the value the fixture section sets (never the default)
    const char* control;
    Kind kind;
    const char* changedTo;   // the value written after the change; null where it is back at the default, so the line goes
    const char* fromEmpty;   // the same change made on a section without keys
};

// Every field of a service: one row per control (the create mask has three lists).
const FieldRow Fields[] = {
    {"path", "/srv/share", "path", Kind::Text, "changed path", "changed path"},
    {"username", "alice", "username", Kind::Text, "changed username", "changed username"},
    {"guest account", "guest", "guestAccount", Kind::Text, "changed guest", "changed guest"},
    {"invalid users", "root", "invalidUsers", Kind::Text, "changed invalid", "changed invalid"},
    {"valid users", "alice bob", "validUsers", Kind::Text, "changed valid", "changed valid"},
    {"admin users", "admin", "adminUsers", Kind::Text, "changed admin", "changed admin"},
    {"copy", "other", "copy", Kind::Copy, "third", "third"},
    {"include", "/etc/samba/inc.conf", "include", Kind::Text, "changed include", "changed include"},
    {"exec", "/bin/pre %S", "preexec", Kind::Text, "changed exec", "changed exec"},
    {"postexec", "/bin/post %S", "postexec", Kind::Text, "changed postexec", "changed postexec"},
    {"root preexec", "/bin/rootpre", "rootPreexec", Kind::Text, "changed rootpre", "changed rootpre"},
    {"root postexec", "/bin/rootpost", "rootPostexec", Kind::Text, "changed rootpost", "changed rootpost"},
    {"print command", "lpr -P %p %s", "printCommand", Kind::Text, "changed print", "changed print"},
    {"lpq command", "lpq -P %p", "lpqCommand", Kind::Text, "changed lpq", "changed lpq"},
    {"lprm command", "lprm -P %p %j", "lprmCommand", Kind::Text, "changed lprm", "changed lprm"},
    {"lppause command", "lpc hold %p %j", "lppauseCommand", Kind::Text, "changed lppause", "changed lppause"},
    {"lpresume command", "lpc release %p %j", "lpresumeCommand", Kind::Text, "changed lpresume", "changed lpresume"},
    {"printer", "laser", "printer", Kind::Text, "changed printer", "changed printer"},
    {"printer driver", "HP LaserJet", "printerDriver", Kind::Text, "changed driver", "changed driver"},
    {"dont descend", "/proc", "dontDescend", Kind::Text, "changed descend", "changed descend"},
    {"hosts allow", "192.168.1.", "hostsAllow", Kind::Text, "changed allow", "changed allow"},
    {"hosts deny", "ALL", "hostsDeny", Kind::Text, "changed deny", "changed deny"},
    {"magic script", "run.sh", "magicScript", Kind::Text, "changed script", "changed script"},
    {"magic output", "run.out", "magicOutput", Kind::Text, "changed output", "changed output"},
    {"mangled map", "(*.html *.htm)", "mangledMap", Kind::Text, "changed map", "changed map"},
    {"comment", "Shared files", "comment", Kind::Text, "changed comment", "changed comment"},
    {"force user", "nobody", "forceUser", Kind::Text, "changed force user", "changed force user"},
    {"force group", "users", "forceGroup", Kind::Text, "changed force group", "changed force group"},
    {"read list", "guest", "readList", Kind::Text, "changed read list", "changed read list"},
    {"write list", "alice", "writeList", Kind::Text, "changed write list", "changed write list"},
    {"volume", "SHARE", "volume", Kind::Text, "changed volume", "changed volume"},
    {"min print space", "2000", "minPrintSpace", Kind::Spin, "3000", "3000"},
    {"create mask", "0640", "createMaskUser", Kind::Mask, "0340", "0355"},
    {"create mask", "0640", "createMaskGroup", Kind::Mask, "0610", "0715"},
    {"create mask", "0640", "createMaskAll", Kind::Mask, "0642", "0752"},
    {"max connections", "10", "maxConnections", Kind::Spin, "20", "20"},
    {"default case", "1", "defaultCase", Kind::Case, nullptr, "1"},
    {"alternate permissions", "yes", "alternatePermissions", Kind::Bool, nullptr, "yes"},
    {"revalidate", "yes", "revalidate", Kind::Bool, nullptr, "yes"},
    {"case sensitive", "yes", "caseSensitive", Kind::Bool, nullptr, "yes"},
    {"preserve case", "yes", "preserveCase", Kind::Bool, nullptr, "yes"},
    {"short preserve case", "yes", "shortPreserveCase", Kind::Bool, nullptr, "yes"},
    {"mangle case", "yes", "mangleCase", Kind::Bool, nullptr, "yes"},
    {"status", "no", "status", Kind::Bool, nullptr, "no"},
    {"hide dot files", "no", "hideDotFiles", Kind::Bool, nullptr, "no"},
    {"browseable", "no", "browseable", Kind::Bool, nullptr, "no"},
    {"available", "no", "available", Kind::Bool, nullptr, "no"},
    {"read only", "no", "readOnly", Kind::Bool, nullptr, "no"},
    {"set directory", "yes", "setDirectory", Kind::Bool, nullptr, "yes"},
    {"guest only", "yes", "guestOnly", Kind::Bool, nullptr, "yes"},
    {"guest ok", "yes", "guestOk", Kind::Bool, nullptr, "yes"},
    {"print ok", "yes", "printOk", Kind::Bool, nullptr, "yes"},
    {"postscript", "yes", "postscript", Kind::Bool, nullptr, "yes"},
    {"map system", "yes", "mapSystem", Kind::Bool, nullptr, "yes"},
    {"map hidden", "yes", "mapHidden", Kind::Bool, nullptr, "yes"},
    {"map archive", "no", "mapArchive", Kind::Bool, nullptr, "no"},
    {"locking", "no", "locking", Kind::Bool, nullptr, "no"},
    {"strict locking", "yes", "strictLocking", Kind::Bool, nullptr, "yes"},
    {"share modes", "no", "shareModes", Kind::Bool, nullptr, "no"},
    {"only user", "yes", "onlyUser", Kind::Bool, nullptr, "yes"},
    {"mangled names", "no", "mangledNames", Kind::Bool, nullptr, "no"},
    {"wide links", "no", "wideLinks", Kind::Bool, nullptr, "no"},
    {"sync always", "yes", "syncAlways", Kind::Bool, nullptr, "yes"},
    {"mangling char", "#", "manglingChar", Kind::Char, "|", "|"},
    {"delete readonly", "yes", "deleteReadonly", Kind::Bool, nullptr, "yes"},
    {"fake oplocks", "yes", "fakeOplocks", Kind::Bool, nullptr, "yes"},
};

// Builds the file most tests open: [share] holds each key of Fields once, [other] and [third] give
// the copy list something to choose, and [plain] has no keys at all. The three-space indent and "
// = " must match what WithLine searches for.
std::string FixtureText() {
    std::string text = "[global]\n   workgroup = WORK\n\n[share]\n";
    // Only the previous key is remembered, so rows that share a key must stay next to each other
    // in Fields; apart, the key would be written twice.
    std::string lastKey;
    for (const FieldRow& row : Fields) {
        if (row.key == lastKey) continue;  // the mask's three lists share one key
        text += std::string("   ") + row.key + " = " + row.inFile + "\n";
        lastKey = row.key;
    }
    return text + "\n[other]\n   path = /srv/other\n\n[third]\n   path = /srv/third\n\n[plain]\n";
}

// Makes the row's change the way a user or the program would, on an editor that already shows a
// service. A failed QVERIFY2 leaves only this function, so the caller still gets to close the
// dialog.
void Change(SectionEditorDialog* editor, const FieldRow& row) {
    QWidget* control = editor->findChild<QWidget*>(QString::fromLatin1(row.control));
    QVERIFY2(control, row.control);
    switch (row.kind) {
    case Kind::Text: static_cast<QLineEdit*>(control)->setText(QString::fromLatin1(row.changedTo)); break;
    // A click toggles, so one row serves both passes: from the file's value on [share] and from
    // the default on [plain].
    case Kind::Bool: static_cast<QCheckBox*>(control)->click(); break;
    case Kind::Spin: static_cast<QSpinBox*>(control)->setValue(QByteArray(row.changedTo).toInt()); break;
    case Kind::Mask: {
        const char* mask = row.changedTo;  // the digit of this list in the share's new value
        const std::string_view lists[] = {"createMaskUser", "createMaskGroup", "createMaskAll"};
        // The position of the list's name plus 1 skips the mask's leading zero. For
        // createMaskGroup it is 2, and "0610"[2] is '1', so item 1 is selected and 0640 becomes
        // 0610. On [plain] the same digit turns the default 0755 into 0715; the other digits of
        // changedTo are not used. The search compares text, not pointers, since the array holds
        // string_views.
        const int position = int(std::find(std::begin(lists), std::end(lists), row.control) - std::begin(lists)) + 1;
        static_cast<QComboBox*>(control)->setCurrentIndex(mask[position] - '0');
        break;
    }
    case Kind::Case: {
        auto* list = static_cast<QComboBox*>(control);
        // The list has two items, so 1 - index swaps them: 1 to 0 on [share], 0 to 1 on [plain].
        list->setCurrentIndex(1 - list->currentIndex());
        break;
    }
    // Through unsigned char, so that a byte above 127 would not turn into a negative code.
    case Kind::Char: editor->SetManglingCode(static_cast<unsigned char>(row.changedTo[0])); break;
    case Kind::Copy: {
        auto* list = static_cast<QComboBox*>(control);
        // findText gives -1 for a missing name, which would clear the selection, so changedTo must
        // name a section of the fixture other than the edited one.
        list->setCurrentIndex(list->findText(QString::fromLatin1(row.changedTo)));
        break;
    }
    }
}

// Opens the service in the editor, lets edit work on it, and closes it with OK (or Abort).
void Modify(Fixture& f, const std::string& service, std::function<void(SectionEditorDialog*)> edit, bool ok = true) {
    // ModifyService works on the selected service, so the selection comes first. The hook must
    // also be in place before the call, because the dialog opens and closes inside it.
    f.Select(service);
    bool shown = false;
    WhenModal([&](QWidget* dialog) {
        // Stays false when no dialog came up or when another one was in front, such as a message
        // box, and the check at the end then fails.
        shown = dialog == SectionEditor;
        // A QCOMPARE or QVERIFY that fails inside edit returns from that lambda alone. The button
        // below is still clicked, so a failed check does not leave the modal dialog open and the
        // test hanging.
        edit(SectionEditor);
        (ok ? Control<QPushButton>(SectionEditor, "okButton") : Control<QPushButton>(SectionEditor, "abortButton"))->click();
    });
    f.form->Services()->ModifyService();
    QVERIFY(shown);
}

// Gives the file text expected after one key changed. The newline and indent before the key keep
// "exec" from matching inside "postexec", and the old value with its newline pins the whole line.
// With changed null the match shrinks to a single newline, which removes the line. Only the first
// match is replaced.
std::string WithLine(std::string text, const std::string& key, const std::string& old, const char* changed) {
    const std::string line = "\n   " + key + " = " + old + "\n";
    const auto at = text.find(line);
    // This text equals no working copy, so a fixture that lacks the line fails the comparison
    // instead of passing by accident.
    if (at == std::string::npos) return "<line not found>";
    text.replace(at, line.size(), changed ? "\n   " + key + " = " + changed + "\n" : "\n");
    return text;
}

} // namespace

// Most tests follow one path: a Fixture opens a text, Modify runs the editor on one service and
// closes it, and the result is read back with f.Work() for the whole file or f.Value() for a
// single key. Whole-file checks compare with Dos(text), the form an untouched working copy has.
// SectionEditor and CommandComposer are reached by name rather than created here, so tests that
// use them directly fill the fields they need first.
class SectionEditorTest : public QObject {
    Q_OBJECT
private slots:
    void formLayout() {
        SectionEditorDialog editor;
        QCOMPARE(Control<QPushButton>(&editor, "okButton")->text(), QStringLiteral("&OK"));
        QCOMPARE(Control<QPushButton>(&editor, "abortButton")->text(), QStringLiteral("&Abort"));
        const QStringList tabs = {"Basics", "Printers", "Users / Restrictions", "Commands / Misc", "Toggles",
                                  "All parameters", "Access"};
        QCOMPARE(Control<QTabWidget>(&editor, "tabs")->count(), 7);
        for (int i = 0; i < 7; ++i) QCOMPARE(Control<QTabWidget>(&editor, "tabs")->tabText(i), tabs[i]);
        QCOMPARE(Control<QSpinBox>(&editor, "minPrintSpace")->maximum(), 1000000000);
        // The limit matters to untouchedOkLeavesTheFileByteForByte, whose 99999 is more than this
        // control can show.
        QCOMPARE(Control<QSpinBox>(&editor, "maxConnections")->maximum(), 32000);
        // The item's index is the octal digit itself: r is 4, w is 2 and x is 1, so item 5 is "rx"
        // and item 6 "rw". Change and the mask tests select by digit and would pick wrong rights
        // if the order changed.
        const QStringList mask = {"(none)", "x", "w", "wx", "r", "rx", "rw", "rwx"};
        for (const char* name : {"createMaskUser", "createMaskGroup", "createMaskAll"}) {
            auto* list = Control<QComboBox>(&editor, name);
            QCOMPARE(list->count(), 8);
            for (int i = 0; i < 8; ++i) QCOMPARE(list->itemText(i), mask[i]);
            QVERIFY(!list->isEditable());
        }
        // The index is the number written to the file: choosing item 1 on an empty section writes
        // "default case = 1".
        QCOMPARE(Control<QComboBox>(&editor, "defaultCase")->itemText(0), QStringLiteral("lower case"));
        QCOMPARE(Control<QComboBox>(&editor, "defaultCase")->itemText(1), QStringLiteral("UPPER CASE"));
        QVERIFY(Control<QToolButton>(&editor, "manglingChar")->font().bold());
        QCOMPARE(Control<QCheckBox>(&editor, "setDirectory")->text(), QStringLiteral("Set directory"));
        QCOMPARE(Control<QCheckBox>(&editor, "setDirectory")->layoutDirection(), Qt::RightToLeft);  // caption on the left
    }

    // With Samba 4.17 installed, the fields of parameters it dropped show the file's value, disabled,
    // say why, and are never written; the others stay editable. Without Samba every field is editable.
    void fieldsThisSambaDoesNotKnowAreShownAndNeverWritten_data() {
        // Qt Test calls this first and then runs the test of the same name without _data once for
        // each row. The column's name and type must match the QFETCH there.
        QTest::addColumn<bool>("withCatalogue");
        QTest::newRow("Samba 4.17") << true;
        QTest::newRow("no Samba") << false;
    }
    void fieldsThisSambaDoesNotKnowAreShownAndNeverWritten() {
        QFETCH(bool, withCatalogue);
        // The argument is the reverse of the column: true is the run without Samba. Declared
        // before the fixture, so that it is in place when the editor is filled and goes away only
        // after the fixture has.
        const ui_test::StoredCatalogue catalogue(!withCatalogue);
        const char* const dropped[] = {"username",       "onlyUser",   "printerDriver",     "postscript",
                                       "mangledMap",     "alternatePermissions", "mangleCase", "revalidate",
                                       "setDirectory", "shareModes", "status"};
        const char* const known[] = {"path", "comment", "guestOk", "readOnly", "printer", "caseSensitive"};
        Fixture f;
        f.Open("[global]\n   workgroup = WORK\n[share]\n   path = /srv\n   only user = yes\n   username = alice\n");
        // Taken after opening, so the comparison at the end measures only what the editor did.
        const std::string before = f.Work();
        Modify(f, "share", [&](SectionEditorDialog* editor) {
            for (const char* name : dropped) {
                auto* control = Control<QWidget>(editor, name);
                // One loop serves both rows: with the catalogue these controls are disabled and
                // carry the reason, without it they are enabled and have no tooltip.
                QCOMPARE(control->isEnabled(), !withCatalogue);
                QCOMPARE(control->toolTip(), withCatalogue ? QString("not known to Samba 4.17; Samba ignores it") : QString());
            }
            QCOMPARE(Control<QToolButton>(editor, "chooseUsernameButton")->isEnabled(), !withCatalogue);  // Username's button
            for (const char* name : known) QVERIFY2(Control<QWidget>(editor, name)->isEnabled(), name);
            // What the file holds is shown.
            QVERIFY(Control<QCheckBox>(editor, "onlyUser")->isChecked());
            QCOMPARE(Control<QLineEdit>(editor, "username")->text(), QString("alice"));
            // A program's change to a disabled control is not the user's: nothing of it is written.
            if (withCatalogue) {
                // setChecked and setText change a disabled control and emit its signals, whereas
                // click() would do nothing on one. That makes these calls a real trial of the rule
                // that such fields stay unwritten.
                Control<QCheckBox>(editor, "onlyUser")->setChecked(false);
                Control<QCheckBox>(editor, "status")->setChecked(false);
                Control<QLineEdit>(editor, "mangledMap")->setText("(*.html *.htm)");
            }
        });
        QCOMPARE(f.Work(), before);
    }

    void untouchedOkLeavesTheFileByteForByte() {
        // Lines that are easily lost when a form writes back what it shows: the synonyms "public",
        // "writable" and "create mode", a mask with a fourth digit, a number above the control's
        // maximum, bytes that are not UTF-8, a key without spaces around "=", and an unknown key.
        // The last line equals the built-in default but overrides the "public = yes" in [global],
        // so dropping it would change what the share allows.
        const std::string odd =
            "[global]\n   workgroup = WORK\n   public = yes\n\n"
            "[odd]\n"
            "   ; a comment in the section\n"
            "   writable = yes\n"
            "   default case = upper\n"
            "   create mode = 1777\n"
            "   max connections = 99999\n"
            "   min print space = -5\n"
            "   comment = caf\xe9 \xff\n"
            "   Path=/srv/odd\n"
            "   unknown key = stays\n"
            "   guest ok = no\n";
        for (const std::string& text : {FixtureText(), odd}) {
            Fixture f;
            f.Open(text);
            // The services are confirmed one after another in the same working copy and the file
            // is compared after each, so a failure shows at the first service whose OK wrote
            // something.
            for (const std::string& service : f.Captions()) {
                Modify(f, service, [](SectionEditorDialog*) {});
                QCOMPARE(f.Work(), Dos(text));
            }
            QVERIFY(f.asked.empty());
        }
    }

    // A fresh fixture for each row, so that no earlier change can hide or cause a difference. The
    // control's name is the failure message, because the three mask rows share one key.
    void eachControlWritesItsOwnKey() {
        for (const FieldRow& row : Fields) {
            Fixture f;
            const std::string text = FixtureText();
            f.Open(text);
            Modify(f, "share", [&](SectionEditorDialog* editor) { Change(editor, row); });
            // The whole file is compared, not just the key, so a control that also wrote a
            // neighbour's key would fail here.
            const std::string expected = Dos(WithLine(text, row.key, row.inFile, row.changedTo));
            QVERIFY2(f.Work() == expected, row.control);

            // Now from the defaults: [plain] has no keys, so what appears there was written by
            // this one change.
            Modify(f, "plain", [&](SectionEditorDialog* editor) { Change(editor, row); });
            QCOMPARE(f.Value("plain", row.key), std::string(row.fromEmpty));
            std::vector<std::string> keys;
            // Counted in the working file itself. One key means that the other fields, still at
            // their defaults, were not written along with the changed one.
            vellicor::ProfileFile(f.form->CurrentDocument().WorkFile()).ReadSection("plain", keys);
            QCOMPARE(keys.size(), size_t(1));
        }
    }

    void captionFollowsServiceName() {
        Fixture f;
        f.Open(FixtureText());
        Modify(f, "share", [](SectionEditorDialog* editor) {
            QCOMPARE(editor->windowTitle(), QStringLiteral("Sections Configuration - [share]"));
            // The field is emptied and then typed into key by key. The further "2" shows that the
            // caption follows later typing as well, not just the first change. The dialog is
            // closed with Abort, so no rename takes place.
            Control<QLineEdit>(editor, "serviceName")->clear();
            QTest::keyClicks(Control<QLineEdit>(editor, "serviceName"), "data");
            QCOMPARE(editor->windowTitle(), QStringLiteral("Sections Configuration - [data]"));
            QTest::keyClicks(Control<QLineEdit>(editor, "serviceName"), "2");
            QCOMPARE(editor->windowTitle(), QStringLiteral("Sections Configuration - [data2]"));
        }, false);
    }

    // Touches a name, a text and a check box, since a rename goes another way than a changed key.
    // The file must be the same byte for byte and the list must still have the old name.
    void abortWritesNothing() {
        Fixture f;
        f.Open(FixtureText());
        Modify(f, "share", [](SectionEditorDialog* editor) {
            Control<QLineEdit>(editor, "serviceName")->setText("renamed");
            Control<QLineEdit>(editor, "path")->setText("/elsewhere");
            Control<QCheckBox>(editor, "readOnly")->click();
        }, false);
        QCOMPARE(f.Work(), Dos(FixtureText()));
        QVERIFY(f.Item("share"));
    }

    void okRefillsTheList() {
        Fixture f;
        f.Open(FixtureText());
        Modify(f, "other", [](SectionEditorDialog* editor) {
            Control<QLineEdit>(editor, "path")->setText("/srv/moved");
            Control<QLineEdit>(editor, "comment")->setText("Moved share");
        });
        // Looked up after the dialog has closed, because OK fills the list again and an earlier
        // row number might no longer fit.
        const int row = f.RowOf("other");
        QCOMPARE(f.Cell(row, 1), QStringLiteral("/srv/moved"));
        QCOMPARE(f.Cell(row, 2), QStringLiteral("Moved share"));
        // global, share, other, third and plain: refilling must replace the rows, not add to them.
        QCOMPARE(f.Rows(), 5);
    }

    // Each case renames "other" and changes one more field in the same dialog. This shows where
    // the edited values end up as well as what becomes of the name.
    void renamingThroughTheServiceName() {
        using Values = std::vector<std::array<const char*, 3>>;  // section, key, value ("<absent>")
        const std::vector<std::string> untouched = {"global", "share", "other", "third", "plain"};
        // answers are the replies to the questions the rename raises, in order, and questions is
        // how many must have been asked. A case that expects none therefore also fails when a
        // needless question appears.
        struct Case {
            const char* what;
            const char* name;  // typed over "other"
            std::vector<MsgResult> answers;
            std::pair<const char*, const char*> typed;  // one more field changed with the name
            std::vector<std::string> captions;
            Values values;
            size_t questions;
        };
        // Names are compared without regard to case: "Third" collides with [third] and raises the
        // question, while "OTHER" is the section's own name, so nothing is asked and the old
        // spelling stays. After Yes, path is still /srv/other, which shows that the keys the user
        // did not touch moved along with the edited comment.
        const Case cases[] = {
            {"a free name: the section keeps its place, with the edited values", "archive", {},
             {"path", "/srv/archive"}, {"global", "share", "archive", "third", "plain"},
             {{"archive", "path", "/srv/archive"}, {"other", "path", "<absent>"}}, 0},
            {"an existing name, answered No: nothing is written", "Third", {MsgResult::No},
             {"path", "/srv/lost"}, untouched, {{"other", "path", "/srv/other"}, {"third", "path", "/srv/third"}}, 1},
            {"answered Yes: moved over the other section and saved there", "Third", {MsgResult::Yes},
             {"comment", "moved here"}, {"global", "share", "Third", "plain"},
             {{"third", "path", "/srv/other"}, {"third", "comment", "moved here"}, {"other", "path", "<absent>"}}, 1},
            {"a change of case alone saves under the old name", "OTHER", {},
             {"comment", "same name"}, untouched, {{"other", "comment", "same name"}}, 0},
        };
        for (const Case& c : cases) {
            Fixture f;
            f.Open(FixtureText());
            // Must be set before Modify, since the question comes up while the editor is being
            // closed with OK.
            f.answers.assign(c.answers.begin(), c.answers.end());
            Modify(f, "other", [&](SectionEditorDialog* editor) {
                Control<QLineEdit>(editor, "serviceName")->setText(QString::fromLatin1(c.name));
                Control<QLineEdit>(editor, c.typed.first)->setText(QString::fromLatin1(c.typed.second));
            });
            QVERIFY2(f.Captions() == c.captions, c.what);
            for (const auto& [section, key, value] : c.values) QVERIFY2(f.Value(section, key) == value, c.what);
            QVERIFY2(f.asked.size() == c.questions, c.what);
            // After No the typed path must be gone too, so here the whole file is compared and not
            // just the two values listed.
            if (c.answers == std::vector<MsgResult>{MsgResult::No}) QVERIFY2(f.Work() == Dos(FixtureText()), c.what);
        }
    }

    void editingTheGlobalSection() {
        Fixture f;
        f.Open(FixtureText());
        // Values in [global] act as defaults for the other services. The click turns read only
        // from its built-in yes to no, and the document's DefaultService must take this over at
        // once, without the file being opened again.
        Modify(f, "global", [](SectionEditorDialog* editor) {
            QCOMPARE(Control<QCheckBox>(editor, "readOnly")->isChecked(), true);  // the built-in service defaults
            Control<QCheckBox>(editor, "readOnly")->click();
            Control<QLineEdit>(editor, "comment")->setText("every share");
        });
        QCOMPARE(f.Value("global", "read only"), std::string("no"));
        QCOMPARE(f.form->CurrentDocument().Settings().DefaultService.ReadOnly, false);
        // [plain] has no keys of its own, so what it shows comes from [global]. Closed with Abort,
        // as this is only a look.
        Modify(f, "plain", [](SectionEditorDialog* editor) {
            QCOMPARE(Control<QCheckBox>(editor, "readOnly")->isChecked(), false);  // starts from the saved defaults
            QCOMPARE(Control<QLineEdit>(editor, "comment")->text(), QStringLiteral("every share"));
        }, false);

        // Renamed in the editor: after Yes an empty copy, and the values saved under the old name.
        f.answers = {MsgResult::Yes};
        Modify(f, "global", [](SectionEditorDialog* editor) {
            Control<QLineEdit>(editor, "serviceName")->setText("main");
            Control<QLineEdit>(editor, "path")->setText("/srv/main");
        });
        QVERIFY(f.Item("global"));
        QVERIFY(f.Item("Copy of global"));
        QCOMPARE(f.Value("global", "path"), std::string("/srv/main"));
        // The copy is in the list but has no path, so the typed value went to [global] alone.
        QCOMPARE(f.Value("Copy of global", "path"), std::string("<absent>"));
    }

    // The senders come in pairs, a button and the field beside it, and both must give the same
    // message. The editor is filled directly with ShowService and is not opened as a dialog, so no
    // file is involved.
    void buttonsThatAreNotThereYet() {
        const QString notYet = "This function isn't implemented yet!";
        const QString noComposer = "This composer isn't implemented yet!";
        const std::pair<const char*, QString> senders[] = {
            {"choosePathButton", notYet},       {"path", notYet},          {"chooseDontDescendButton", notYet},
            {"dontDescend", notYet},            {"chooseUsernameButton", notYet},   {"username", notYet},
            {"chooseReadListButton", notYet},     {"readList", notYet},        {"chooseForceGroupButton", notYet},
            {"forceGroup", notYet},            {"composeHostsAllowButton", noComposer}, {"hostsAllow", noComposer},
            {"composeHostsDenyButton", noComposer}, {"hostsDeny", noComposer},    {"composeMangledMapButton", noComposer},
            {"mangledMap", noComposer},
        };
        Fixture f;
        SectionEditorDialog* editor = SectionEditor;
        vellicor::ServiceSettings service;
        service.Path = "/srv/x";
        editor->ShowService(service);
        for (const auto& [name, text] : senders) {
            // Emptied for each sender, so that the count of one below belongs to this sender
            // alone.
            f.asked.clear();
            QWidget* control = editor->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(control, name);
            // The table mixes buttons and fields and the cast tells them apart: a QToolButton
            // gives a result and is clicked, anything else is a QLineEdit and gets a double click.
            if (auto* button = qobject_cast<QToolButton*>(control)) button->click();
            else QTest::mouseDClick(static_cast<QLineEdit*>(control), Qt::LeftButton);
            QCOMPARE(f.asked.size(), size_t(1));
            QCOMPARE(f.asked[0].caption, QStringLiteral("Sorry"));
            QCOMPARE(f.asked[0].text, text);
            QCOMPARE(f.asked[0].icon, vellicor::MsgIcon::Information);
        }
        // The clicks and double clicks must leave the field's text as it was loaded.
        QCOMPARE(Control<QLineEdit>(editor, "path")->text(), QStringLiteral("/srv/x"));
    }

    // Each field goes through the composer twice: from its button, closed with OK, and by a double
    // click, closed with Abort. The second round starts from the text the first one left, so "lpr
    // %s" still standing at the end shows that Abort brought nothing back.
    void composerOnTheCommandFields() {
        const std::pair<const char*, const char*> fields[] = {
            {"composePrintCommandButton", "printCommand"}, {"composeLppauseCommandButton", "lppauseCommand"}, {"composeLpqCommandButton", "lpqCommand"},
            {"composeLpresumeCommandButton", "lpresumeCommand"}, {"composeLprmCommandButton", "lprmCommand"}, {"composePreexecButton", "preexec"},
            {"composePostexecButton", "postexec"}, {"composeRootPreexecButton", "rootPreexec"}, {"composeRootPostexecButton", "rootPostexec"},
            {"composeIncludeButton", "include"}, {"composeMagicScriptButton", "magicScript"}, {"composeMagicOutputButton", "magicOutput"},
        };
        Fixture f;
        SectionEditorDialog* editor = SectionEditor;
        for (const auto& [buttonName, editName] : fields) {
            auto* button = editor->findChild<QToolButton*>(buttonName);
            auto* edit = editor->findChild<QLineEdit*>(editName);
            QVERIFY(button && edit);
            edit->setText("lpr");
            // Filled inside the hook and checked after the composer has closed: it must have
            // opened with the field's text, "lpr".
            QString seen;
            // Set before the click, because the composer runs inside click() and closes before it
            // returns.
            WhenModal([&](QWidget*) {
                seen = Control<QLineEdit>(CommandComposer, "commandLine")->text();
                Control<QLineEdit>(CommandComposer, "commandLine")->setText("lpr %s");
                Control<QPushButton>(CommandComposer, "okButton")->click();
            });
            button->click();
            QCOMPARE(seen, QStringLiteral("lpr"));
            QCOMPARE(edit->text(), QStringLiteral("lpr %s"));

            WhenModal([&](QWidget*) {
                Control<QLineEdit>(CommandComposer, "commandLine")->setText("thrown away");
                Control<QPushButton>(CommandComposer, "abortButton")->click();
            });
            QTest::mouseDClick(edit, Qt::LeftButton);  // the field itself opens the composer too
            QCOMPARE(edit->text(), QStringLiteral("lpr %s"));
        }
        QVERIFY(f.asked.empty());
    }

    // A text Samba refuses shows the default, marked with the file's text and that Samba will not load
    // the file, and stays in the file.
    void aRefusedValueIsMarkedAndKept() {
        Fixture f;
        f.Open("[global]\n[odd]\n   browseable = maybe\n   read only = no\n");
        Modify(f, "odd", [](SectionEditorDialog* editor) {
            auto* browseable = editor->findChild<QCheckBox*>("browseable");
            auto* readOnly = editor->findChild<QCheckBox*>("readOnly");
            QVERIFY(browseable && readOnly);
            QVERIFY(browseable->isChecked());  // what the server uses: its default
            QVERIFY(browseable->toolTip().contains("\"maybe\""));
            QVERIFY2(browseable->toolTip().startsWith("Samba refuses this value and will not load the file"),
                     qPrintable(browseable->toolTip()));
            // Its value in the same section is valid, so the mark belongs to the one refused field
            // and not to the whole service.
            QVERIFY(readOnly->toolTip().isEmpty());
        });
        // The dialog above was closed with OK, so this shows that the default on display did not
        // replace the file's text.
        QCOMPARE(f.Value("odd", "browseable"), std::string("maybe"));
        // The box shows the default, checked, so unchecking it is a real change and replaces
        // "maybe" with "no".
        Modify(f, "odd", [](SectionEditorDialog* editor) { editor->findChild<QCheckBox*>("browseable")->setChecked(false); });
        QCOMPARE(f.Value("odd", "browseable"), std::string("no"));
        // Opened once more, because the mark depends on what the file holds when the editor is
        // filled.
        Modify(f, "odd", [](SectionEditorDialog* editor) {
            QVERIFY(editor->findChild<QCheckBox*>("browseable")->toolTip().isEmpty());  // the mark goes with the text
        });
    }

    void maskTheListsCannotShow() {
        Fixture f;
        // In 0789 the 8 is no octal digit, which leaves 07: nothing for user and group, rwx for
        // all.
        f.Open("[odd]\n   create mask = 1777\n[nine]\n   create mask = 0789\n");  // 0789 reads as 0007
        Modify(f, "odd", [](SectionEditorDialog* editor) {
            QCOMPARE(Control<QComboBox>(editor, "createMaskUser")->currentIndex(), 7);  // the leading 1 has no list
            QCOMPARE(Control<QComboBox>(editor, "createMaskGroup")->currentIndex(), 7);
            QCOMPARE(Control<QComboBox>(editor, "createMaskAll")->currentIndex(), 7);
        });
        QCOMPARE(f.Value("odd", "create mask"), std::string("1777"));
        Modify(f, "nine", [](SectionEditorDialog* editor) {
            QCOMPARE(Control<QComboBox>(editor, "createMaskUser")->currentIndex(), 0);
            QCOMPARE(Control<QComboBox>(editor, "createMaskGroup")->currentIndex(), 0);
            QCOMPARE(Control<QComboBox>(editor, "createMaskAll")->currentIndex(), 7);
        });
        // The lists show 0007, yet OK without a change keeps the text as it was written.
        QCOMPARE(f.Value("nine", "create mask"), std::string("0789"));
        // Changing one list keeps the digits of the others and the leading digit no list shows.
        Modify(f, "odd", [](SectionEditorDialog* editor) { Control<QComboBox>(editor, "createMaskGroup")->setCurrentIndex(5); });
        // Item 5 is "rx", so only the group digit goes from 7 to 5; the leading 1 survives
        // although no list shows it.
        QCOMPARE(f.Value("odd", "create mask"), std::string("1757"));
        Modify(f, "odd", [](SectionEditorDialog* editor) { Control<QComboBox>(editor, "createMaskUser")->setCurrentIndex(6); });
        // Starts from the 1757 just saved: item 6 for the user gives 1657, with the group's 5
        // kept.
        QCOMPARE(f.Value("odd", "create mask"), std::string("1657"));

    }

    // An emptied box could easily be saved as 0 or as the control's minimum. The text is cleared
    // in the line edit inside the spin box, because setValue can only set a number.
    void spinTextThatIsNoNumberKeepsTheValue() {
        Fixture f;
        f.Open("[s]\n   max connections = 12\n   min print space = 300\n");
        Modify(f, "s", [](SectionEditorDialog* editor) {
            for (QSpinBox* spin : {Control<QSpinBox>(editor, "minPrintSpace"), Control<QSpinBox>(editor, "maxConnections")})
                spin->findChild<QLineEdit*>()->setText("");
        });
        QCOMPARE(f.Value("s", "max connections"), std::string("12"));
        QCOMPARE(f.Value("s", "min print space"), std::string("300"));
    }

    void copyFromList() {
        Fixture f;
        f.Open("[global]\n[alpha]\n   copy = GAMMA\n[beta]\n   copy = nowhere\n[gamma]\n");
        Modify(f, "alpha", [](SectionEditorDialog* editor) {
            // The edited section is missing from its own list, and "(none)" comes first.
            const QStringList expected = {"(none)", "global", "beta", "gamma"};
            QCOMPARE(Control<QComboBox>(editor, "copy")->count(), expected.size());
            for (int i = 0; i < expected.size(); ++i)
                QCOMPARE(Control<QComboBox>(editor, "copy")->itemText(i), expected[i]);
            // The file says GAMMA and the list has gamma, so the match ignores case.
            QCOMPARE(Control<QComboBox>(editor, "copy")->currentText(), QStringLiteral("gamma"));
        });
        QCOMPARE(f.Value("alpha", "copy"), std::string("GAMMA"));  // untouched keeps its spelling
        Modify(f, "beta", [](SectionEditorDialog* editor) {
            // "nowhere" names no section, so the list falls back to "(none)" while the file keeps
            // the text. For beta the items are (none), global, alpha and gamma, so index 2 picks
            // alpha before the choice is taken back.
            QCOMPARE(Control<QComboBox>(editor, "copy")->currentIndex(), 0);
            Control<QComboBox>(editor, "copy")->setCurrentIndex(2);
            Control<QComboBox>(editor, "copy")->setCurrentIndex(0);  // back to "(none)": the loaded value stays
        });
        QCOMPARE(f.Value("beta", "copy"), std::string("nowhere"));
    }
};

// The .moc include below must stay after the class: it holds the meta-object code that Q_OBJECT
// needs, and that code requires the full definition.
VELLICOR_UI_TEST(SectionEditorTest)
#include "ui_section_editor.moc"
