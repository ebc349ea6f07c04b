// The section editor on real working copies: every control round-trips its field, each change
// writes its own key, renaming, the global section, the buttons beside the fields.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <array>

#include "ui_services_fixture.h"

using namespace services_test;
using vellicor::MsgResult;

namespace {

enum class Kind { Text, Bool, Spin, Mask, Case, Char, Copy };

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
    {"path", "/srv/share", "Edit2", Kind::Text, "changed path", "changed path"},
    {"username", "alice", "Edit4", Kind::Text, "changed username", "changed username"},
    {"guest account", "guest", "Edit208", Kind::Text, "changed guest", "changed guest"},
    {"invalid users", "root", "Edit205", Kind::Text, "changed invalid", "changed invalid"},
    {"valid users", "alice bob", "Edit206", Kind::Text, "changed valid", "changed valid"},
    {"admin users", "admin", "Edit207", Kind::Text, "changed admin", "changed admin"},
    {"copy", "other", "ComboBox301", Kind::Copy, "third", "third"},
    {"include", "/etc/samba/inc.conf", "Edit305", Kind::Text, "changed include", "changed include"},
    {"exec", "/bin/pre %S", "Edit301", Kind::Text, "changed exec", "changed exec"},
    {"postexec", "/bin/post %S", "Edit302", Kind::Text, "changed postexec", "changed postexec"},
    {"root preexec", "/bin/rootpre", "Edit303", Kind::Text, "changed rootpre", "changed rootpre"},
    {"root postexec", "/bin/rootpost", "Edit304", Kind::Text, "changed rootpost", "changed rootpost"},
    {"print command", "lpr -P %p %s", "Edit103", Kind::Text, "changed print", "changed print"},
    {"lpq command", "lpq -P %p", "Edit105", Kind::Text, "changed lpq", "changed lpq"},
    {"lprm command", "lprm -P %p %j", "Edit107", Kind::Text, "changed lprm", "changed lprm"},
    {"lppause command", "lpc hold %p %j", "Edit104", Kind::Text, "changed lppause", "changed lppause"},
    {"lpresume command", "lpc release %p %j", "Edit106", Kind::Text, "changed lpresume", "changed lpresume"},
    {"printer", "laser", "Edit101", Kind::Text, "changed printer", "changed printer"},
    {"printer driver", "HP LaserJet", "Edit102", Kind::Text, "changed driver", "changed driver"},
    {"dont descend", "/proc", "Edit211", Kind::Text, "changed descend", "changed descend"},
    {"hosts allow", "192.168.1.", "Edit201", Kind::Text, "changed allow", "changed allow"},
    {"hosts deny", "ALL", "Edit202", Kind::Text, "changed deny", "changed deny"},
    {"magic script", "run.sh", "Edit306", Kind::Text, "changed script", "changed script"},
    {"magic output", "run.out", "Edit307", Kind::Text, "changed output", "changed output"},
    {"mangled map", "(*.html *.htm)", "Edit308", Kind::Text, "changed map", "changed map"},
    {"comment", "Shared files", "Edit3", Kind::Text, "changed comment", "changed comment"},
    {"force user", "nobody", "Edit209", Kind::Text, "changed force user", "changed force user"},
    {"force group", "users", "Edit210", Kind::Text, "changed force group", "changed force group"},
    {"read list", "guest", "Edit203", Kind::Text, "changed read list", "changed read list"},
    {"write list", "alice", "Edit204", Kind::Text, "changed write list", "changed write list"},
    {"volume", "SHARE", "Edit309", Kind::Text, "changed volume", "changed volume"},
    {"min print space", "2000", "SpinEdit101", Kind::Spin, "3000", "3000"},
    {"create mask", "0640", "ComboBox1", Kind::Mask, "0340", "0355"},
    {"create mask", "0640", "ComboBox2", Kind::Mask, "0610", "0715"},
    {"create mask", "0640", "ComboBox3", Kind::Mask, "0642", "0752"},
    {"max connections", "10", "SpinEdit201", Kind::Spin, "20", "20"},
    {"default case", "1", "ComboBox401", Kind::Case, nullptr, "1"},
    {"alternate permissions", "yes", "CheckBox404", Kind::Bool, nullptr, "yes"},
    {"revalidate", "yes", "CheckBox415", Kind::Bool, nullptr, "yes"},
    {"case sensitive", "yes", "CheckBox409", Kind::Bool, nullptr, "yes"},
    {"preserve case", "yes", "CheckBox410", Kind::Bool, nullptr, "yes"},
    {"short preserve case", "yes", "CheckBox411", Kind::Bool, nullptr, "yes"},
    {"mangle case", "yes", "CheckBox408", Kind::Bool, nullptr, "yes"},
    {"status", "no", "CheckBox419", Kind::Bool, nullptr, "no"},
    {"hide dot files", "no", "CheckBox405", Kind::Bool, nullptr, "no"},
    {"browseable", "no", "CheckBox6", Kind::Bool, nullptr, "no"},
    {"available", "no", "CheckBox5", Kind::Bool, nullptr, "no"},
    {"read only", "no", "CheckBox4", Kind::Bool, nullptr, "no"},
    {"set directory", "yes", "CheckBox416", Kind::Bool, nullptr, "yes"},
    {"guest only", "yes", "CheckBox1", Kind::Bool, nullptr, "yes"},
    {"guest ok", "yes", "CheckBox3", Kind::Bool, nullptr, "yes"},
    {"print ok", "yes", "CheckBox101", Kind::Bool, nullptr, "yes"},
    {"postscript", "yes", "CheckBox102", Kind::Bool, nullptr, "yes"},
    {"map system", "yes", "CheckBox403", Kind::Bool, nullptr, "yes"},
    {"map hidden", "yes", "CheckBox402", Kind::Bool, nullptr, "yes"},
    {"map archive", "no", "CheckBox401", Kind::Bool, nullptr, "no"},
    {"locking", "no", "CheckBox412", Kind::Bool, nullptr, "no"},
    {"strict locking", "yes", "CheckBox413", Kind::Bool, nullptr, "yes"},
    {"share modes", "no", "CheckBox414", Kind::Bool, nullptr, "no"},
    {"only user", "yes", "CheckBox2", Kind::Bool, nullptr, "yes"},
    {"mangled names", "no", "CheckBox301", Kind::Bool, nullptr, "no"},
    {"wide links", "no", "CheckBox406", Kind::Bool, nullptr, "no"},
    {"sync always", "yes", "CheckBox417", Kind::Bool, nullptr, "yes"},
    {"mangling char", "#", "SpeedButton309", Kind::Char, "|", "|"},
    {"delete readonly", "yes", "CheckBox407", Kind::Bool, nullptr, "yes"},
    {"fake oplocks", "yes", "CheckBox418", Kind::Bool, nullptr, "yes"},
};

std::string FixtureText() {
    std::string text = "[global]\n   workgroup = WORK\n\n[share]\n";
    std::string lastKey;
    for (const FieldRow& row : Fields) {
        if (row.key == lastKey) continue;  // the mask's three lists share one key
        text += std::string("   ") + row.key + " = " + row.inFile + "\n";
        lastKey = row.key;
    }
    return text + "\n[other]\n   path = /srv/other\n\n[third]\n   path = /srv/third\n\n[plain]\n";
}

void Change(SectionEditorDialog* editor, const FieldRow& row) {
    QWidget* control = editor->findChild<QWidget*>(QString::fromLatin1(row.control));
    QVERIFY2(control, row.control);
    switch (row.kind) {
    case Kind::Text: static_cast<QLineEdit*>(control)->setText(QString::fromLatin1(row.changedTo)); break;
    case Kind::Bool: static_cast<QCheckBox*>(control)->click(); break;
    case Kind::Spin: static_cast<QSpinBox*>(control)->setValue(QByteArray(row.changedTo).toInt()); break;
    case Kind::Mask: {
        const char* mask = row.changedTo;  // the digit of this list in the share's new value
        const int position = row.control[8] - '1' + 1;
        static_cast<QComboBox*>(control)->setCurrentIndex(mask[position] - '0');
        break;
    }
    case Kind::Case: {
        auto* list = static_cast<QComboBox*>(control);
        list->setCurrentIndex(1 - list->currentIndex());
        break;
    }
    case Kind::Char: editor->SetManglingCode(static_cast<unsigned char>(row.changedTo[0])); break;
    case Kind::Copy: {
        auto* list = static_cast<QComboBox*>(control);
        list->setCurrentIndex(list->findText(QString::fromLatin1(row.changedTo)));
        break;
    }
    }
}

// Opens the service in the editor, lets edit work on it, and closes it with OK (or Abort).
void Modify(Fixture& f, const std::string& service, std::function<void(SectionEditorDialog*)> edit, bool ok = true) {
    f.Select(service);
    bool shown = false;
    WhenModal([&](QWidget* dialog) {
        shown = dialog == SectionEditor;
        edit(SectionEditor);
        (ok ? Control<QPushButton>(SectionEditor, "BitBtn1") : Control<QPushButton>(SectionEditor, "BitBtn2"))->click();
    });
    f.form->ListView1DblClick();
    QVERIFY(shown);
}

std::string WithLine(std::string text, const std::string& key, const std::string& old, const char* changed) {
    const std::string line = "\n   " + key + " = " + old + "\n";
    const auto at = text.find(line);
    if (at == std::string::npos) return "<line not found>";
    text.replace(at, line.size(), changed ? "\n   " + key + " = " + changed + "\n" : "\n");
    return text;
}

} // namespace

class SectionEditorTest : public QObject {
    Q_OBJECT
private slots:
    void formLayout() {
        SectionEditorDialog editor;
        QCOMPARE(Control<QPushButton>(&editor, "BitBtn1")->text(), QStringLiteral("&OK"));
        QCOMPARE(Control<QPushButton>(&editor, "BitBtn2")->text(), QStringLiteral("&Abort"));
        const QStringList tabs = {"Basics", "Printers", "Users / Restrictions", "Commands / Misc", "Toggles",
                                  "All parameters"};
        QCOMPARE(Control<QTabWidget>(&editor, "PageControl1")->count(), 6);
        for (int i = 0; i < 6; ++i) QCOMPARE(Control<QTabWidget>(&editor, "PageControl1")->tabText(i), tabs[i]);
        QCOMPARE(Control<QSpinBox>(&editor, "SpinEdit101")->maximum(), 1000000000);
        QCOMPARE(Control<QSpinBox>(&editor, "SpinEdit201")->maximum(), 32000);
        const QStringList mask = {"(none)", "x", "w", "wx", "r", "rx", "rw", "rwx"};
        for (const char* name : {"ComboBox1", "ComboBox2", "ComboBox3"}) {
            auto* list = Control<QComboBox>(&editor, name);
            QCOMPARE(list->count(), 8);
            for (int i = 0; i < 8; ++i) QCOMPARE(list->itemText(i), mask[i]);
            QVERIFY(!list->isEditable());
        }
        QCOMPARE(Control<QComboBox>(&editor, "ComboBox401")->itemText(0), QStringLiteral("lower case"));
        QCOMPARE(Control<QComboBox>(&editor, "ComboBox401")->itemText(1), QStringLiteral("UPPER CASE"));
        QVERIFY(Control<QToolButton>(&editor, "SpeedButton309")->font().bold());
        QCOMPARE(Control<QCheckBox>(&editor, "CheckBox416")->text(), QStringLiteral("Set directory"));
        QCOMPARE(Control<QCheckBox>(&editor, "CheckBox416")->layoutDirection(), Qt::RightToLeft);  // caption on the left
    }

    // With Samba 4.17 installed, the fields of parameters it dropped show the file's value, disabled,
    // say why, and are never written; the others stay editable. Without Samba every field is editable.
    void fieldsThisSambaDoesNotKnowAreShownAndNeverWritten_data() {
        QTest::addColumn<bool>("withCatalogue");
        QTest::newRow("Samba 4.17") << true;
        QTest::newRow("no Samba") << false;
    }
    void fieldsThisSambaDoesNotKnowAreShownAndNeverWritten() {
        QFETCH(bool, withCatalogue);
        const ui_test::StoredCatalogue catalogue(!withCatalogue);
        const char* const dropped[] = {"Edit4",       "CheckBox2",   "Edit102",     "CheckBox102",
                                       "Edit308",     "CheckBox404", "CheckBox408", "CheckBox415",
                                       "CheckBox416", "CheckBox414", "CheckBox419"};
        const char* const known[] = {"Edit2", "Edit3", "CheckBox3", "CheckBox4", "Edit101", "CheckBox409"};
        Fixture f;
        f.Open("[global]\n   workgroup = WORK\n[share]\n   path = /srv\n   only user = yes\n   username = alice\n");
        const std::string before = f.Work();
        Modify(f, "share", [&](SectionEditorDialog* editor) {
            for (const char* name : dropped) {
                auto* control = Control<QWidget>(editor, name);
                QCOMPARE(control->isEnabled(), !withCatalogue);
                QCOMPARE(control->toolTip(), withCatalogue ? QString("not known to Samba 4.17; Samba ignores it") : QString());
            }
            QCOMPARE(Control<QToolButton>(editor, "SpeedButton2")->isEnabled(), !withCatalogue);  // Username's button
            for (const char* name : known) QVERIFY2(Control<QWidget>(editor, name)->isEnabled(), name);
            // What the file holds is shown.
            QVERIFY(Control<QCheckBox>(editor, "CheckBox2")->isChecked());
            QCOMPARE(Control<QLineEdit>(editor, "Edit4")->text(), QString("alice"));
            // A program's change to a disabled control is not the user's: nothing of it is written.
            if (withCatalogue) {
                Control<QCheckBox>(editor, "CheckBox2")->setChecked(false);
                Control<QCheckBox>(editor, "CheckBox419")->setChecked(false);
                Control<QLineEdit>(editor, "Edit308")->setText("(*.html *.htm)");
            }
        });
        QCOMPARE(f.Work(), before);
    }

    void untouchedOkLeavesTheFileByteForByte() {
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
            for (const std::string& service : f.Captions()) {
                Modify(f, service, [](SectionEditorDialog*) {});
                QCOMPARE(f.Work(), Dos(text));
            }
            QVERIFY(f.asked.empty());
        }
    }

    void eachControlWritesItsOwnKey() {
        for (const FieldRow& row : Fields) {
            Fixture f;
            const std::string text = FixtureText();
            f.Open(text);
            Modify(f, "share", [&](SectionEditorDialog* editor) { Change(editor, row); });
            const std::string expected = Dos(WithLine(text, row.key, row.inFile, row.changedTo));
            QVERIFY2(f.Work() == expected, row.control);

            Modify(f, "plain", [&](SectionEditorDialog* editor) { Change(editor, row); });
            QCOMPARE(f.Value("plain", row.key), std::string(row.fromEmpty));
            std::vector<std::string> keys;
            vellicor::ProfileFile(vellicor::WorkFile).ReadSection("plain", keys);
            QCOMPARE(keys.size(), size_t(1));
        }
    }

    void captionFollowsServiceName() {
        Fixture f;
        f.Open(FixtureText());
        Modify(f, "share", [](SectionEditorDialog* editor) {
            QCOMPARE(editor->windowTitle(), QStringLiteral("Sections Configuration - [share]"));
            Control<QLineEdit>(editor, "Edit1")->clear();
            QTest::keyClicks(Control<QLineEdit>(editor, "Edit1"), "data");
            QCOMPARE(editor->windowTitle(), QStringLiteral("Sections Configuration - [data]"));
            QTest::keyClicks(Control<QLineEdit>(editor, "Edit1"), "2");
            QCOMPARE(editor->windowTitle(), QStringLiteral("Sections Configuration - [data2]"));
        }, false);
    }

    void abortWritesNothing() {
        Fixture f;
        f.Open(FixtureText());
        Modify(f, "share", [](SectionEditorDialog* editor) {
            Control<QLineEdit>(editor, "Edit1")->setText("renamed");
            Control<QLineEdit>(editor, "Edit2")->setText("/elsewhere");
            Control<QCheckBox>(editor, "CheckBox4")->click();
        }, false);
        QCOMPARE(f.Work(), Dos(FixtureText()));
        QVERIFY(f.Item("share"));
    }

    void okRefillsTheList() {
        Fixture f;
        f.Open(FixtureText());
        Modify(f, "other", [](SectionEditorDialog* editor) {
            Control<QLineEdit>(editor, "Edit2")->setText("/srv/moved");
            Control<QLineEdit>(editor, "Edit3")->setText("Moved share");
        });
        const int row = f.RowOf("other");
        QCOMPARE(f.Cell(row, 1), QStringLiteral("/srv/moved"));
        QCOMPARE(f.Cell(row, 2), QStringLiteral("Moved share"));
        QCOMPARE(f.Rows(), 5);
    }

    void renamingThroughTheServiceName() {
        using Values = std::vector<std::array<const char*, 3>>;  // section, key, value ("<absent>")
        const std::vector<std::string> untouched = {"global", "share", "other", "third", "plain"};
        struct Case {
            const char* what;
            const char* name;  // typed over "other"
            std::vector<MsgResult> answers;
            std::pair<const char*, const char*> typed;  // one more field changed with the name
            std::vector<std::string> captions;
            Values values;
            size_t questions;
        };
        const Case cases[] = {
            {"a free name: the section keeps its place, with the edited values", "archive", {},
             {"Edit2", "/srv/archive"}, {"global", "share", "archive", "third", "plain"},
             {{"archive", "path", "/srv/archive"}, {"other", "path", "<absent>"}}, 0},
            {"an existing name, answered No: nothing is written", "Third", {MsgResult::No},
             {"Edit2", "/srv/lost"}, untouched, {{"other", "path", "/srv/other"}, {"third", "path", "/srv/third"}}, 1},
            {"answered Yes: moved over the other section and saved there", "Third", {MsgResult::Yes},
             {"Edit3", "moved here"}, {"global", "share", "Third", "plain"},
             {{"third", "path", "/srv/other"}, {"third", "comment", "moved here"}, {"other", "path", "<absent>"}}, 1},
            {"a change of case alone saves under the old name", "OTHER", {},
             {"Edit3", "same name"}, untouched, {{"other", "comment", "same name"}}, 0},
        };
        for (const Case& c : cases) {
            Fixture f;
            f.Open(FixtureText());
            f.answers.assign(c.answers.begin(), c.answers.end());
            Modify(f, "other", [&](SectionEditorDialog* editor) {
                Control<QLineEdit>(editor, "Edit1")->setText(QString::fromLatin1(c.name));
                Control<QLineEdit>(editor, c.typed.first)->setText(QString::fromLatin1(c.typed.second));
            });
            QVERIFY2(f.Captions() == c.captions, c.what);
            for (const auto& [section, key, value] : c.values) QVERIFY2(f.Value(section, key) == value, c.what);
            QVERIFY2(f.asked.size() == c.questions, c.what);
            if (c.answers == std::vector<MsgResult>{MsgResult::No}) QVERIFY2(f.Work() == Dos(FixtureText()), c.what);
        }
    }

    void editingTheGlobalSection() {
        Fixture f;
        f.Open(FixtureText());
        Modify(f, "global", [](SectionEditorDialog* editor) {
            QCOMPARE(Control<QCheckBox>(editor, "CheckBox4")->isChecked(), true);  // the built-in service defaults
            Control<QCheckBox>(editor, "CheckBox4")->click();
            Control<QLineEdit>(editor, "Edit3")->setText("every share");
        });
        QCOMPARE(f.Value("global", "read only"), std::string("no"));
        QCOMPARE(vellicor::DefaultService.ReadOnly, false);
        Modify(f, "plain", [](SectionEditorDialog* editor) {
            QCOMPARE(Control<QCheckBox>(editor, "CheckBox4")->isChecked(), false);  // starts from the saved defaults
            QCOMPARE(Control<QLineEdit>(editor, "Edit3")->text(), QStringLiteral("every share"));
        }, false);

        // Renamed in the editor: after Yes an empty copy, and the values saved under the old name.
        f.answers = {MsgResult::Yes};
        Modify(f, "global", [](SectionEditorDialog* editor) {
            Control<QLineEdit>(editor, "Edit1")->setText("main");
            Control<QLineEdit>(editor, "Edit2")->setText("/srv/main");
        });
        QVERIFY(f.Item("global"));
        QVERIFY(f.Item("Copy of global"));
        QCOMPARE(f.Value("global", "path"), std::string("/srv/main"));
        QCOMPARE(f.Value("Copy of global", "path"), std::string("<absent>"));
    }

    void buttonsThatAreNotThereYet() {
        const QString notYet = "This function isn't implemented yet!";
        const QString noComposer = "This composer isn't implemented yet!";
        const std::pair<const char*, QString> senders[] = {
            {"SpeedButton1", notYet},       {"Edit2", notYet},          {"SpeedButton211", notYet},
            {"Edit211", notYet},            {"SpeedButton2", notYet},   {"Edit4", notYet},
            {"SpeedButton203", notYet},     {"Edit203", notYet},        {"SpeedButton210", notYet},
            {"Edit210", notYet},            {"SpeedButton201", noComposer}, {"Edit201", noComposer},
            {"SpeedButton202", noComposer}, {"Edit202", noComposer},    {"SpeedButton308", noComposer},
            {"Edit308", noComposer},
        };
        Fixture f;
        SectionEditorDialog* editor = SectionEditor;
        vellicor::TServiceRecord service;
        service.Path = "/srv/x";
        editor->ShowService(service);
        for (const auto& [name, text] : senders) {
            f.asked.clear();
            QWidget* control = editor->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(control, name);
            if (auto* button = qobject_cast<QToolButton*>(control)) button->click();
            else QTest::mouseDClick(static_cast<QLineEdit*>(control), Qt::LeftButton);
            QCOMPARE(f.asked.size(), size_t(1));
            QCOMPARE(f.asked[0].caption, QStringLiteral("Sorry"));
            QCOMPARE(f.asked[0].text, text);
            QCOMPARE(f.asked[0].icon, vellicor::MsgIcon::Information);
        }
        QCOMPARE(Control<QLineEdit>(editor, "Edit2")->text(), QStringLiteral("/srv/x"));
    }

    void composerOnTheCommandFields() {
        const std::pair<const char*, const char*> fields[] = {
            {"SpeedButton101", "Edit103"}, {"SpeedButton102", "Edit104"}, {"SpeedButton103", "Edit105"},
            {"SpeedButton104", "Edit106"}, {"SpeedButton105", "Edit107"}, {"SpeedButton301", "Edit301"},
            {"SpeedButton302", "Edit302"}, {"SpeedButton303", "Edit303"}, {"SpeedButton304", "Edit304"},
            {"SpeedButton305", "Edit305"}, {"SpeedButton306", "Edit306"}, {"SpeedButton307", "Edit307"},
        };
        Fixture f;
        SectionEditorDialog* editor = SectionEditor;
        for (const auto& [buttonName, editName] : fields) {
            auto* button = editor->findChild<QToolButton*>(buttonName);
            auto* edit = editor->findChild<QLineEdit*>(editName);
            QVERIFY(button && edit);
            edit->setText("lpr");
            QString seen;
            WhenModal([&](QWidget*) {
                seen = Control<QLineEdit>(CommandComposer, "Edit1")->text();
                Control<QLineEdit>(CommandComposer, "Edit1")->setText("lpr %s");
                Control<QPushButton>(CommandComposer, "BitBtn1")->click();
            });
            button->click();
            QCOMPARE(seen, QStringLiteral("lpr"));
            QCOMPARE(edit->text(), QStringLiteral("lpr %s"));

            WhenModal([&](QWidget*) {
                Control<QLineEdit>(CommandComposer, "Edit1")->setText("thrown away");
                Control<QPushButton>(CommandComposer, "BitBtn2")->click();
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
            auto* browseable = editor->findChild<QCheckBox*>("CheckBox6");
            auto* readOnly = editor->findChild<QCheckBox*>("CheckBox4");
            QVERIFY(browseable && readOnly);
            QVERIFY(browseable->isChecked());  // what the server uses: its default
            QVERIFY(browseable->toolTip().contains("\"maybe\""));
            QVERIFY2(browseable->toolTip().startsWith("Samba refuses this value and will not load the file"),
                     qPrintable(browseable->toolTip()));
            QVERIFY(readOnly->toolTip().isEmpty());
        });
        QCOMPARE(f.Value("odd", "browseable"), std::string("maybe"));
        Modify(f, "odd", [](SectionEditorDialog* editor) { editor->findChild<QCheckBox*>("CheckBox6")->setChecked(false); });
        QCOMPARE(f.Value("odd", "browseable"), std::string("no"));
        Modify(f, "odd", [](SectionEditorDialog* editor) {
            QVERIFY(editor->findChild<QCheckBox*>("CheckBox6")->toolTip().isEmpty());  // the mark goes with the text
        });
    }

    void maskTheListsCannotShow() {
        Fixture f;
        f.Open("[odd]\n   create mask = 1777\n[nine]\n   create mask = 0789\n");  // 0789 reads as 0007
        Modify(f, "odd", [](SectionEditorDialog* editor) {
            QCOMPARE(Control<QComboBox>(editor, "ComboBox1")->currentIndex(), 7);  // the leading 1 has no list
            QCOMPARE(Control<QComboBox>(editor, "ComboBox2")->currentIndex(), 7);
            QCOMPARE(Control<QComboBox>(editor, "ComboBox3")->currentIndex(), 7);
        });
        QCOMPARE(f.Value("odd", "create mask"), std::string("1777"));
        Modify(f, "nine", [](SectionEditorDialog* editor) {
            QCOMPARE(Control<QComboBox>(editor, "ComboBox1")->currentIndex(), 0);
            QCOMPARE(Control<QComboBox>(editor, "ComboBox2")->currentIndex(), 0);
            QCOMPARE(Control<QComboBox>(editor, "ComboBox3")->currentIndex(), 7);
        });
        QCOMPARE(f.Value("nine", "create mask"), std::string("0789"));
        // Changing one list keeps the digits of the others and the leading digit no list shows.
        Modify(f, "odd", [](SectionEditorDialog* editor) { Control<QComboBox>(editor, "ComboBox2")->setCurrentIndex(5); });
        QCOMPARE(f.Value("odd", "create mask"), std::string("1757"));
        Modify(f, "odd", [](SectionEditorDialog* editor) { Control<QComboBox>(editor, "ComboBox1")->setCurrentIndex(6); });
        QCOMPARE(f.Value("odd", "create mask"), std::string("1657"));

    }

    void spinTextThatIsNoNumberKeepsTheValue() {
        Fixture f;
        f.Open("[s]\n   max connections = 12\n   min print space = 300\n");
        Modify(f, "s", [](SectionEditorDialog* editor) {
            for (QSpinBox* spin : {Control<QSpinBox>(editor, "SpinEdit101"), Control<QSpinBox>(editor, "SpinEdit201")})
                spin->findChild<QLineEdit*>()->setText("");
        });
        QCOMPARE(f.Value("s", "max connections"), std::string("12"));
        QCOMPARE(f.Value("s", "min print space"), std::string("300"));
    }

    void copyFromList() {
        Fixture f;
        f.Open("[global]\n[alpha]\n   copy = GAMMA\n[beta]\n   copy = nowhere\n[gamma]\n");
        Modify(f, "alpha", [](SectionEditorDialog* editor) {
            const QStringList expected = {"(none)", "global", "beta", "gamma"};
            QCOMPARE(Control<QComboBox>(editor, "ComboBox301")->count(), expected.size());
            for (int i = 0; i < expected.size(); ++i)
                QCOMPARE(Control<QComboBox>(editor, "ComboBox301")->itemText(i), expected[i]);
            QCOMPARE(Control<QComboBox>(editor, "ComboBox301")->currentText(), QStringLiteral("gamma"));
        });
        QCOMPARE(f.Value("alpha", "copy"), std::string("GAMMA"));  // untouched keeps its spelling
        Modify(f, "beta", [](SectionEditorDialog* editor) {
            QCOMPARE(Control<QComboBox>(editor, "ComboBox301")->currentIndex(), 0);
            Control<QComboBox>(editor, "ComboBox301")->setCurrentIndex(2);
            Control<QComboBox>(editor, "ComboBox301")->setCurrentIndex(0);  // back to "(none)": the loaded value stays
        });
        QCOMPARE(f.Value("beta", "copy"), std::string("nowhere"));
    }
};

QTEST_MAIN(SectionEditorTest)
#include "ui_section_editor.moc"
