// Draws the main window, the section editor and the command composer offscreen into PNG files, in a
// dark palette and at the scale QT_SCALE_FACTOR sets: how the program looks on a dark desktop and a
// high-density screen. Arguments: the configuration to open, the output folder, a name prefix, and
// "dark" or "light" (the style's own palette). With "access" in place of the palette: the Access page
// of the section editor for a refused user and "Who can use what", on a demo machine of five users
// (alice, bob, carol, dave, erin; carol and erin in staff), whose folders staff may write.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPalette>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

#include <QComboBox>
#include <QEventLoop>
#include <QPushButton>

#include "AccessMatrixDialog.h"
#include "AccessPage.h"
#include "AccessSeams.h"
#include "CommandComposerDialog.h"
#include "DesktopIdentity.h"
#include "IconLibrary.h"
#include "Model.h"
#include "MainWindow.h"
#include "SectionEditorDialog.h"
#include "WorkingCopy.h"

namespace {

// A dark palette as dark desktop themes set it.
QPalette DarkPalette() {
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230), disabled(127, 127, 127);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, QColor(90, 160, 240));
    p.setColor(QPalette::Highlight, QColor(42, 110, 190));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, disabled);
    // setColor without a group fills the active, inactive and disabled groups alike, so the
    // disabled text roles are overridden after it. Run earlier, this loop would be undone and
    // greyed-out text would be 230 bright instead of 127.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

// Renders the widget through grab, so nothing is read from a screen, and prints either the path
// written or the failure. The result is returned so that the callers can add it up into the exit
// status.
bool Save(QWidget* widget, const QString& folder, const QString& name) {
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    const bool saved = widget->grab().save(file, "PNG");
    std::printf("%s\n", qPrintable(saved ? file : QStringLiteral("cannot write ") + file));
    return saved;
}

// Answers from fixed tables, so the pictures do not depend on the accounts of the machine that
// draws them. The tables have to agree: the order of names in User gives the ids that GroupName
// turns back into names, and 2000 stands for staff in GroupIdsOf, GroupId, GroupName and Folder.
class DemoMachine : public vellicor::AccessSystem {
public:
    std::optional<vellicor::SystemUser> User(const std::string& name) override {
        const std::vector<std::string> users = {"alice", "bob", "carol", "dave", "erin", "nobody"};
        // The position sets both ids: carol is at index 2, so her user and group ids are 1003.
        // Inserting a name before others shifts theirs and needs the same change in GroupName.
        for (unsigned i = 0; i < users.size(); ++i)
            if (users[i] == name) return vellicor::SystemUser{name, 1001 + i, 1001 + i, ""};
        return std::nullopt;
    }
    bool Staff(const std::string& name) const { return name == "carol" || name == "erin"; }
    std::vector<std::string> GroupNamesOf(const vellicor::SystemUser& user) override {
        if (Staff(user.Name)) return {user.Name, "staff"};
        return {user.Name};
    }
    std::vector<unsigned> GroupIdsOf(const vellicor::SystemUser& user) override {
        if (Staff(user.Name)) return {user.Gid, 2000};
        return {user.Gid};
    }
    std::optional<unsigned> GroupId(const std::string& name) override {
        return name == "staff" ? std::optional<unsigned>(2000) : std::nullopt;
    }
    std::string GroupName(unsigned gid) override {
        const char* const names[] = {"alice", "bob", "carol", "dave", "erin", "nogroup"};
        // The range check keeps the index within the six names: 1001 gives alice and 1006 gives
        // nogroup. An id outside it, other than 2000, comes back as its digits.
        return gid == 2000 ? "staff" : gid >= 1001 && gid <= 1006 ? names[gid - 1001] : std::to_string(gid);
    }
    std::optional<std::set<std::string>> SambaUsers() override {
        // nobody is left out here although User knows it: the account exists on the system but is
        // no Samba user.
        return std::set<std::string>{"alice", "bob", "carol", "dave", "erin"};
    }
    vellicor::FolderAnswer Folder(const std::string&, const vellicor::AccessIdentity& who) override {
        vellicor::FolderAnswer answer;
        answer.Exists = answer.IsFolder = answer.Traverse = answer.Read = true;
        // The path is ignored, so the groups alone decide: carol with 1003 and 2000 may write,
        // dave with only 1004 may just read and enter.
        answer.Write = std::find(who.Groups.begin(), who.Groups.end(), 2000u) != who.Groups.end();
        answer.Owner = "root";
        answer.Group = "staff";
        // Octal: setgid, full rights for owner and group, read and enter for others, which matches
        // the flags set above.
        answer.Mode = 02775;
        return answer;
    }
};

// Runs an event loop until the signal comes or ten seconds pass, without telling which. The signal
// must be emitted from the event loop after this call: one sent earlier is missed and costs the
// whole wait. The timer has the loop as its context, so it cannot fire into a loop already gone.
template <class Signal, class Object>
void WaitFor(Object* object, Signal signal) {
    QEventLoop loop;
    QObject::connect(object, signal, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
}

// The Access page for a user the share refuses, and the matrix of the file's shares by its users.
bool AccessShots(MainWindow& form, const QString& folder, const QString& prefix) {
    // Set before the dialogs ask anything, and taken back at the end so that later code does not
    // get the demo machine. Each call makes a new one, whatever the arguments.
    vellicor::SetAccessSystemMaker([](const std::string&, bool) { return std::make_unique<DemoMachine>(); });
    bool saved = true;
    vellicor::Document& document = form.CurrentDocument();
    SectionEditorDialog editor(&form);
    // Loading comes first because ShowService is handed the document's current service and
    // settings.
    document.LoadService("projects");
    editor.ShowService(document.Settings().CurrentService, document.Settings());
    editor.ShowAllParameters(document.WorkFile(), "projects");
    editor.ShowAccess(document.SourceFile(), document.WorkFile(), "projects");
    editor.setWindowTitle(QStringLiteral("Sections Configuration - [projects]"));
    auto* tabs = editor.findChild<QTabWidget*>(QStringLiteral("tabs"));
    auto* page = editor.findChild<AccessPage*>(QStringLiteral("accessPage"));
    tabs->setCurrentWidget(page);
    editor.resize(editor.width() + 260, editor.height());
    editor.show();
    // dave is outside staff, so Folder denies him writing.
    page->findChild<QComboBox*>(QStringLiteral("accessUser"))->setEditText(QStringLiteral("dave"));
    page->findChild<QPushButton*>(QStringLiteral("accessExplain"))->click();
    WaitFor(page, &AccessPage::Explained);
    // Handles the pending layout and paint events, so that the grab shows the explanation just
    // received.
    QApplication::processEvents();
    saved &= Save(&editor, folder, prefix + QStringLiteral("-page-refused"));
    editor.hide();

    AccessMatrixDialog matrix(&form);
    matrix.ShowFile(document.SourceFile(), document.WorkFile());
    matrix.show();
    WaitFor(&matrix, &AccessMatrixDialog::Filled);
    QApplication::processEvents();
    saved &= Save(&matrix, folder, prefix + QStringLiteral("-matrix"));
    vellicor::SetAccessSystemMaker(nullptr);
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // QApplication has already removed the options it knows, such as -platform, from argc and
    // argv. The count is tested first, so argv[4] is read only when it exists.
    if (argc != 5 || (qstrcmp(argv[4], "dark") != 0 && qstrcmp(argv[4], "light") != 0 && qstrcmp(argv[4], "access") != 0)) {
        std::fprintf(stderr, "usage: %s SMB_CONF OUTPUT_FOLDER PREFIX dark|light|access\n", argv[0]);
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]), folder = QString::fromLocal8Bit(argv[2]),
                  prefix = QString::fromLocal8Bit(argv[3]);
    // A fixed style keeps the pictures independent of the desktop's own. The palette is replaced
    // only for "dark"; "light" and "access" keep the one in place.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (qstrcmp(argv[4], "dark") == 0) QApplication::setPalette(DarkPalette());
    vellicor::IntroduceToDesktop();
    vellicor::SetIconLibraryFolder(QFileInfo(QStringLiteral(VELLICOR_ICON_LIBRARY)).path());
    const QString work = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    vellicor::SetWorkFolders(work.toStdString(), work.toStdString());

    MainWindow form;
    // The global points at a local object, so both ways out below clear it before the window is
    // destroyed.
    TheMainWindow = &form;
    form.resize(form.size());
    form.show();
    form.OpenPath(file);
    if (qstrcmp(argv[4], "access") == 0) {
        const bool shot = AccessShots(form, folder, prefix);
        TheMainWindow = nullptr;
        return shot ? 0 : 1;
    }
    // Collected with &=, which does not short-circuit: a picture that cannot be written leaves the
    // later ones to be drawn, and the exit status still becomes 1.
    bool saved = true;
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("visualPages"));
    pages->setCurrentIndex(0);
    QApplication::processEvents();
    saved &= Save(&form, folder, prefix + QStringLiteral("-global"));
    pages->setCurrentIndex(1);
    QApplication::processEvents();
    saved &= Save(&form, folder, prefix + QStringLiteral("-services"));

    SectionEditorDialog editor(&form);
    // This mode edits [data], where the access pictures use [projects].
    form.CurrentDocument().LoadService("data");
    editor.ShowService(form.CurrentDocument().Settings().CurrentService, form.CurrentDocument().Settings());
    editor.show();
    QApplication::processEvents();
    saved &= Save(&editor, folder, prefix + QStringLiteral("-editor"));
    editor.hide();

    CommandComposerDialog composer(&form);
    composer.show();
    QApplication::processEvents();
    saved &= Save(&composer, folder, prefix + QStringLiteral("-composer"));
    composer.hide();
    TheMainWindow = nullptr;
    return saved ? 0 : 1;
}
