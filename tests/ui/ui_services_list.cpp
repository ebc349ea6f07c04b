// The services list: filling from the working copy, images, view styles, keys, in-place editing
// and the pop-up menu.
#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QStatusBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>

#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "CaptionWidths.h"
#include "ServiceImages.h"
#include "ui_services_fixture.h"

using namespace services_test;

namespace {

// The sections cover the cases the list has to tell apart: three names with images of their own, a
// path after a directory key, an empty path with a directory to fall back on, and a last section
// with no keys at all. Several tests count on its seven sections and on their order, so a section
// added here changes the expected rows and captions below.
const char* const Mixed =
    "# the administrator's notes\n"
    "[global]\n"
    "   workgroup = WORK\n"
    "[homes]\n"
    "   comment = Home Directories\n"
    "[Printers]\n"
    "   path = /var/spool/samba\n"
    "[data]\n"
    "   path = /srv/data\n"
    "   comment = Data share\n"
    "[both]\n"
    "   directory = /srv/dir\n"
    "   path = /srv/path\n"
    "[emptypath]\n"
    "   path =\n"
    "   directory = /srv/fallback\n"
    "[bare]\n";

// Shows the details view, opens the caption editor of the named item with F2 and types text over
// the caption; null when no editor took the keyboard.
QLineEdit* TypeCaption(Fixture& f, const char* name, const char* text) {
    // Focus and key events need a window that is really on screen, so a form that is not exposed
    // in time ends the helper with null instead of sending keys nowhere.
    f.form->show();
    if (!QTest::qWaitForWindowExposed(f.form.get())) return nullptr;
    // The list's page has to be the current tab, since a view on a hidden page can take neither
    // the click nor the focus.
    f.Control<QTabWidget>("visualPages")->setCurrentWidget(f.Control<QWidget>("servicesTab"));
    QTest::mouseClick(f.Control<QToolButton>("detailsButton"), Qt::LeftButton);
    f.Select(name);
    f.Control<QTreeView>("serviceDetailsView")->setFocus();
    QTest::keyClick(f.Control<QTreeView>("serviceDetailsView"), Qt::Key_F2);
    // The editor is not looked up by name: F2 gives it the keyboard, so whatever has the focus now
    // must be a line edit. If F2 opened nothing, the view keeps the focus and the cast gives null.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!editor) return nullptr;
    // With the old caption selected, the typed text replaces it instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    // The text is typed but not yet committed; the caller presses Return itself, after setting up
    // whatever answers a question may need.
    return editor;
}

} // namespace

// Qt Test runs each private slot as a test of its own. The slots that need the window build their
// own Fixture, so rows, answers and asked questions do not carry over from one test to the next.
class ServicesListTest : public QObject {
    Q_OBJECT
private slots:
    // Fills the list from Mixed and compares caption, path, comment and image row by row, so both
    // the order of the sections and the choice of each value are checked.
    void fillsEveryColumnAndImage() {
        Fixture f;
        f.Open(Mixed);
        struct Row {
            const char* caption;
            const char* path;
            const char* comment;
            int image;
        };
        // Two rows show how the path is chosen. For "both" the path key wins although directory
        // stands before it in the file; for "emptypath" the path key is there but empty, so
        // directory supplies /srv/fallback.
        const Row rows[] = {
            {"global", "", "", 2},           {"homes", "", "Home Directories", 3},
            {"Printers", "/var/spool/samba", "", 4}, {"data", "/srv/data", "Data share", 0},
            {"both", "/srv/path", "", 0},    {"emptypath", "/srv/fallback", "", 0},
            {"bare", "", "", 0},
        };
        // The count comes first: a failed QCOMPARE leaves the test, so the loop below does not
        // reach for rows that are not there.
        QCOMPARE(f.Rows(), 7);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(f.Caption(i), std::string(rows[i].caption));
            QCOMPARE(f.Cell(i, 0), QString::fromLatin1(rows[i].caption));
            QCOMPARE(f.Cell(i, 1), QString::fromLatin1(rows[i].path));
            QCOMPARE(f.Cell(i, 2), QString::fromLatin1(rows[i].comment));
            QCOMPARE(f.ItemAt(i).data(ServicesPage::ImageIndexRole).toInt(), rows[i].image);
        }
        // The icon library's images stand on the captions.
        QCOMPARE(f.form->smallServiceIcons.size(), 5);
        // The image index alone does not prove that a picture is shown, so the icon itself is
        // looked at as well.
        for (int i = 0; i < 7; ++i) QVERIFY(!f.ItemAt(i).icon().isNull());
    }

    // Calls ImageIndexOf directly, without a form. Case is ignored but the whole name must match:
    // " homes" with its leading blank, "printer" without the s and the empty name all get the
    // plain image 0.
    void imageByNameInAnyCase() {
        const std::pair<const char*, int> cases[] = {
            {"PRINTERS", 4}, {"printers", 4}, {"PrInTeRs", 4}, {"GLOBAL", 2}, {"Global", 2}, {"HOMES", 3},
            {"homes", 3},    {"data", 0},     {" homes", 0},   {"printer", 0}, {"", 0},
        };
        for (const auto& [name, image] : cases) QCOMPARE(ImageIndexOf(name), image);
    }

    void emptyWorkingCopyGivesEmptyList() {
        Fixture f;
        f.Open("# nothing but a comment\n");
        QCOMPARE(f.Rows(), 0);
    }

    // The order must be the file's, not an alphabetical one. Sorted as text, share131 would stand
    // in row 37 (share0, share1, share10, share100 and so on come first); in file order it is
    // share37.
    void listsManySectionsInFileOrder() {
        std::string text;
        for (int i = 0; i < 300; ++i) text += "[share" + std::to_string(i) + "]\n   path = /srv/" + std::to_string(i) + "\n";
        Fixture f;
        f.Open(text);
        QCOMPARE(f.Rows(), 300);
        // Steps of 37 sample nine rows, 0 to 296, spread over the whole list.
        for (int i = 0; i < 300; i += 37) {
            QCOMPARE(f.Caption(i), "share" + std::to_string(i));
            QCOMPARE(f.Cell(i, 1), QStringLiteral("/srv/%1").arg(i));
        }
    }

    void refillShowsTheFileAndDropsTheSelection() {
        Fixture f;
        f.Open(Mixed);
        f.Select("data");
        // The value is written straight into the working copy, past the list, so the new comment
        // can only appear if F5 really reads the file again.
        vellicor::ProfileFile(f.form->CurrentDocument().WorkFile()).WriteString("bare", "comment", "now with a comment");
        QVERIFY(f.form->Services()->ServiceListKey(Qt::Key_F5));
        QCOMPARE(f.Rows(), 7);
        QCOMPARE(f.Cell(f.RowOf("bare"), 2), QStringLiteral("now with a comment"));
        // After a refill no row is selected, so a command that follows cannot act on a row picked
        // before it.
        QVERIFY(!f.form->Services()->SelectedServiceItem().isValid());
    }

    // A working copy that cannot be read is an error naming it; the list keeps the rows it showed.
    void refillOfAnUnreadableWorkingCopyNamesIt() {
        const struct {
            const char* what;
            bool permissions;  // the file's mode says no; else a folder stands in the file's place
        } cases[] = {{"a folder in its place", false}, {"mode 000", true}};
        // Each round has its own Fixture, so the question counted below comes from this case alone
        // and the list starts from a readable file.
        for (const auto& c : cases) {
            Fixture f;
            f.Open(Mixed);
            const std::vector<std::string> rowsBefore = f.Captions();
            const std::string work = f.form->CurrentDocument().WorkFile();
            if (c.permissions) {
                // This has to follow Open, which needs the file readable to fill the list with the
                // rows that must survive.
                std::filesystem::permissions(work, std::filesystem::perms::none);
                // Root reads the file whatever its mode says.
                if (::access(work.c_str(), R_OK) == 0) QSKIP("this user reads a file of mode 000: run as a plain user");
            } else {
                // The file has to go first, because create_directory cannot put a folder where a
                // file stands.
                std::filesystem::remove(work);
                std::filesystem::create_directory(work);
            }
            // The key counts as handled even though the refill fails; the failure shows in the
            // message, not in the return value.
            QVERIFY(f.form->Services()->ServiceListKey(Qt::Key_F5));
            QVERIFY2(f.asked.size() == 1, c.what);
            QVERIFY2(f.asked[0].icon == vellicor::MsgIcon::Error, c.what);
            QVERIFY2(f.asked[0].text.contains(QString::fromLocal8Bit(work)), qPrintable(f.asked[0].text));
            QVERIFY2(f.Captions() == rowsBefore, c.what);
            // Undoes the obstacle before the Fixture of this round goes out of scope: the mode is
            // given back, or the empty folder is removed.
            if (c.permissions) std::filesystem::permissions(work, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
            else std::filesystem::remove(work);
        }
    }

    // With DocumentPresent false, the fill and the four commands must leave both the list and the
    // user alone.
    void withoutDocumentNothingHappens() {
        Fixture f;
        f.form->DocumentPresent = false;
        // The row is added by hand because an empty list would prove little: a fill that cleared
        // the rows without a document would go unnoticed.
        f.form->Services()->AddServiceItem("kept", "", "");
        f.form->Services()->FillServiceList();
        f.form->Services()->NewService();
        // Delete, duplicate and modify work on the selected row. With one selected, only the
        // missing document can be what stops them, not the lack of a target.
        f.Select("kept");
        f.form->Services()->DeleteService();
        f.form->Services()->DuplicateService();
        f.form->Services()->ModifyService();
        QCOMPARE(f.Captions(), std::vector<std::string>{"kept"});
        // A delete that got as far as its question would leave an entry here.
        QVERIFY(f.asked.empty());
    }

    void viewStyles() {
        Fixture f;
        f.Open(Mixed);
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        QVERIFY(f.Control<QToolButton>("bigIconsButton")->isChecked());
        auto* views = f.Control<QStackedWidget>("serviceViews");
        auto* icons = f.Control<QListView>("serviceIconView");
        QCOMPARE(views->currentWidget(), static_cast<QWidget*>(icons));
        QCOMPARE(icons->viewMode(), QListView::IconMode);
        QCOMPARE(icons->iconSize(), QSize(32, 32));

        struct Style {
            QToolButton* button;
            int style;  // viewStyle's value
            QString hint;
        };
        // Big Symbols comes last because the form starts in that style: this way each click really
        // changes the style, and the last one checks the way back.
        const Style styles[] = {{f.Control<QToolButton>("smallIconsButton"), 1, "Small Symbols"},
                                {f.Control<QToolButton>("listButton"), 2, "List"},
                                {f.Control<QToolButton>("detailsButton"), 3, "Details"},
                                {f.Control<QToolButton>("bigIconsButton"), 0, "Big Symbols"}};
        for (const Style& style : styles) {
            QCOMPARE(style.button->toolTip(), style.hint);
            QTest::mouseClick(style.button, Qt::LeftButton);
            QVERIFY(style.button->isChecked());
            QCOMPARE(f.form->Services()->viewStyle, style.style);
            // Counts the buttons that are down. Checking the clicked one alone would miss an
            // earlier button that stayed pressed beside it.
            int down = 0;
            for (const char* name : {"bigIconsButton", "smallIconsButton", "listButton", "detailsButton"})
                down += f.Control<QToolButton>(name)->isChecked();
            QCOMPARE(down, 1);
            const bool details = style.style == 3;
            // Details has a view of its own; the other three styles share the icon view and differ
            // in icon size and flow.
            QCOMPARE(views->currentWidget() == f.Control<QTreeView>("serviceDetailsView"), details);
            if (!details) {
                QCOMPARE(icons->modelColumn(), 0);  // the caption and image only
                QCOMPARE(icons->iconSize(), style.style == 0 ? QSize(32, 32) : QSize(16, 16));
                // List fills downwards, while both symbol styles fill from left to right. Small
                // Symbols and List have the same 16 pixel icons, so the flow is what tells them
                // apart here.
                QCOMPARE(icons->flow(),
                         style.style == 2 ? QListView::TopToBottom : QListView::LeftToRight);
            }
        }
    }

    void detailsColumnsFitTheirWidestText() {
        Fixture f;
        // The widest name and the widest path stand in different rows, and the only comment is a
        // single letter, so each column has to find its own measure.
        f.Open("[a]\n   path = /a/very/long/path/that/is/wider/than/its/header\n   comment = c\n"
               "[a much longer service name than the others]\n");
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        QTest::mouseClick(f.Control<QToolButton>("detailsButton"), Qt::LeftButton);
        QTreeView* details = f.Control<QTreeView>("serviceDetailsView");
        const QStringList headers = {"Name", "Path", "Comment"};
        for (int column = 0; column < 3; ++column)
            QCOMPARE(f.Items()->headerData(column, Qt::Horizontal).toString(), headers[column]);
        // Lets pending events run before the widths are read, so that a resize still waiting in
        // the queue counts.
        QApplication::processEvents();
        const QFontMetrics metrics(details->font());
        QVERIFY(details->header()->sectionSize(0) >=
                metrics.horizontalAdvance("a much longer service name than the others"));
        QVERIFY(details->header()->sectionSize(1) >=
                metrics.horizontalAdvance("/a/very/long/path/that/is/wider/than/its/header"));
        // The comment "c" is narrower than its header, so here the header text sets the least
        // width.
        QVERIFY(details->header()->sectionSize(2) >= metrics.horizontalAdvance("Comment"));
        // Also keeps the last column from simply taking a large width: with so little to show it
        // must stay narrower than the path column.
        QVERIFY(details->header()->sectionSize(2) < details->header()->sectionSize(1));
    }

    void iconViewsFitTheWidestCaptionWhereverItStands() {
        // Every item takes one size; it must come from the widest caption, not from the first or
        // the last row, and follow a caption that becomes wider.
        std::string text;
        // The long name follows s100 and so lands in row 101 of 201, far from both ends.
        for (int i = 0; i < 200; ++i) {
            text += "[s" + std::to_string(i) + "]\n";
            if (i == 100) text += "[a much longer service name in the middle]\n";
        }
        Fixture f;
        f.Open(text);
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        f.Control<QTabWidget>("visualPages")->setCurrentWidget(f.Control<QWidget>("servicesTab"));
        auto* icons = f.Control<QListView>("serviceIconView");
        const QFontMetrics metrics(icons->font());
        const QString longest = "a much longer service name in the middle";
        const QString renamed = "renamed to a caption wider than every other caption here";
        for (const char* style : {"smallIconsButton", "listButton"}) {
            QTest::mouseClick(f.Control<QToolButton>(style), Qt::LeftButton);
            QApplication::processEvents();
            const int middle = f.RowOf(longest.toStdString());
            QVERIFY2(icons->visualRect(f.ItemAt(middle)).width() >= metrics.horizontalAdvance(longest), style);
            // Row 0 holds the short caption "s0", yet it must be as wide as the long one, which
            // shows that one size serves all items.
            QCOMPARE(icons->visualRect(f.ItemAt(0)).width(), icons->visualRect(f.ItemAt(middle)).width());
        }
        // Row 7 is renamed after the view has been laid out, so a widest caption that was measured
        // once and kept would now be too small.
        f.form->Services()->SetServiceCaption(f.Item("s7"), renamed.toStdString());
        QApplication::processEvents();
        QVERIFY(icons->visualRect(f.Item(renamed.toStdString())).width() >= metrics.horizontalAdvance(renamed));
    }

    void detailsColumnsFollowTheRows() {
        std::string text;
        // Only row 150 has the long path; the others have /srv/x. A width taken from the first
        // rows or the last ones would cut it.
        for (int i = 0; i < 300; ++i)
            text += "[s" + std::to_string(i) + "]\n   path = /srv/" + (i == 150 ? "a/much/longer/path/than/the/rest" : "x") + "\n";
        Fixture f;
        f.Open(text);
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        f.Control<QTabWidget>("visualPages")->setCurrentWidget(f.Control<QWidget>("servicesTab"));
        QTest::mouseClick(f.Control<QToolButton>("detailsButton"), Qt::LeftButton);
        QHeaderView* header = f.Control<QTreeView>("serviceDetailsView")->header();
        const QFontMetrics metrics(f.Control<QTreeView>("serviceDetailsView")->font());
        QVERIFY(header->sectionSize(1) >= metrics.horizontalAdvance("/srv/a/much/longer/path/than/the/rest"));
        const QString comment = "a comment longer than any path of the list, added afterwards";
        f.form->Services()->AddServiceItem("added", "", comment.toStdString());
        QApplication::processEvents();
        QVERIFY(header->sectionSize(2) >= metrics.horizontalAdvance(comment));
        // The row is taken out of the model directly, not by a command of the page, so the width
        // has to follow the model's own changes. No other row has a comment, and the column must
        // shrink again.
        f.Items()->removeRow(f.RowOf("added"));
        QApplication::processEvents();
        QVERIFY(header->sectionSize(2) < metrics.horizontalAdvance(comment));
    }

    void quickWidthsNeverFallShortOfTheLaidOutText() {
        // The widest caption is found by quick widths; one that is short of the laid-out text would
        // let a wider caption be cut.
        const QFont font = QApplication::font();
        CaptionWidths widths(font);
        const QFontMetricsF metrics(font);
        // The samples are texts whose width is not simply the sum of their letters, such as kerned
        // pairs, combining accents and "ffi" that a font may join, along with other scripts and
        // the empty text.
        for (const QString& text : {QStringLiteral("AVAVAVAV To Ty"), QStringLiteral("WWWWiiiillll"),
                                    QStringLiteral("caf\u00e9 \u00c5ngstr\u00f6m"), QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442"),
                                    QStringLiteral("\u65e5\u672c\u8a9e"), QStringLiteral("e\u0301e\u0301"),
                                    QStringLiteral("office affluent"), QString()}) {
            // Rounded up to whole pixels, as a text 41.2 wide needs 42.
            const int laidOut = static_cast<int>(std::ceil(metrics.horizontalAdvance(text)));
            QVERIFY2(widths.Of(text) >= laidOut, qPrintable(text));
            // Shortfall bounds how far the quick width may lie above the real one. With a quick
            // width of 50 and a Shortfall of 6, the laid-out text must measure from 44 to 50.
            QVERIFY(widths.Of(text) - widths.Shortfall(text) <= laidOut);
        }
    }

    void keysRunTheirCommands() {
        Fixture f;
        f.Open(Mixed);
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        f.Control<QListView>("serviceIconView")->setFocus();

        QTest::keyClick(f.Control<QListView>("serviceIconView"), Qt::Key_Insert);
        QCOMPARE(f.Caption(f.Rows() - 1), std::string("NewService"));

        f.Select("bare");
        // The answer is queued before the key, because the question is asked and answered while
        // keyClick is still running.
        f.answers = {vellicor::MsgResult::No};
        QTest::keyClick(f.Control<QListView>("serviceIconView"), Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(f.asked.size(), size_t(1));
        QCOMPARE(f.asked[0].text, QStringLiteral("Are you sure ?\n[bare]"));

        bool opened = false;
        // This too must be set up before Return: the section editor is modal, and the test gets
        // control back only when something closes it.
        WhenModal([&](QWidget* dialog) {
            opened = dialog == SectionEditor;
            Control<QPushButton>(SectionEditor, "abortButton")->click();
        });
        QTest::keyClick(f.Control<QListView>("serviceIconView"), Qt::Key_Return);
        QVERIFY(opened);

        // A key without a command gives false, which tells the caller that the list did not use
        // it.
        QVERIFY(!f.form->Services()->ServiceListKey(Qt::Key_A));
    }

    void f2EditsTheSelectedCaptionOnly() {
        Fixture f;
        f.Open(Mixed);
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        // F2 belongs to the list even with nothing selected: it is reported as handled, but no
        // editor opens.
        QVERIFY(f.form->Services()->ServiceListKey(Qt::Key_F2));
        QVERIFY(!f.form->Services()->EditingCaption());  // nothing selected

        f.Select("data");
        QVERIFY(f.form->Services()->ServiceListKey(Qt::Key_F2));
        QVERIFY(f.form->Services()->EditingCaption());
        // While the caption is edited the list's keys do nothing.
        const int rows = f.Rows();
        // False leaves these keys to the editor. Delete, for one, has to remove a letter there and
        // not the service.
        for (int key : {Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Return, Qt::Key_F5, Qt::Key_F2})
            QVERIFY(!f.form->Services()->ServiceListKey(key));
        QCOMPARE(f.Rows(), rows);
        QVERIFY(f.asked.empty());

        // The form opens in the icon view, so the editor is a child of that view and not of the
        // details tree.
        auto* editor = f.Control<QListView>("serviceIconView")->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Escape);  // ends without renaming
        QVERIFY(!f.form->Services()->EditingCaption());
        QVERIFY(f.Item("data"));
    }

    void inPlaceEditRenames() {
        Fixture f;
        f.Open(Mixed);
        auto* editor = TypeCaption(f, "data", "archive");
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        // Return only queues the commit, so the rename happens in this pass of the event loop.
        QApplication::processEvents();
        QVERIFY(!f.form->Services()->EditingCaption());
        QVERIFY(f.Item("archive"));
        QVERIFY(!f.Item("data"));
        // The section's values must move with its name: the path is found under "archive", and the
        // old section no longer has it.
        QCOMPARE(f.Value("archive", "path"), std::string("/srv/data"));
        QCOMPARE(f.Value("data", "path"), std::string("<absent>"));

        // Onto an existing name: the question, answered No, leaves the caption as it was.
        f.Select("archive");
        QTest::keyClick(f.Control<QTreeView>("serviceDetailsView"), Qt::Key_F2);
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "both");
        f.answers = {vellicor::MsgResult::No};
        // Taken just before the commit, so the comparison below shows that a No leaves the whole
        // working copy unchanged.
        const std::string before = f.Work();
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(f.asked.size(), size_t(1));  // asked once, although the editor lost the focus
        QCOMPARE(f.asked[0].text, QStringLiteral("Section already exists. Do you want to overwrite it?"));
        QCOMPARE(f.asked[0].buttons, vellicor::MsgButtons::YesNoDefaultNo);  // Enter alone never overwrites
        QVERIFY(f.Item("archive"));
        QCOMPARE(f.Work(), before);
    }

    void aSecondCommitWhileTheRenameAsksIsIgnored() {
        // A question box takes the focus from the caption editor, and an editor that loses the focus
        // commits its text: a second commit of the same caption arrives while the first one asks.
        // It must neither ask again nor rename twice. (Qt's own views hold back that commit on
        // this version, so the test hands the second commit to the delegate itself.)
        Fixture f;
        f.Open(Mixed);
        auto* details = f.Control<QTreeView>("serviceDetailsView");
        // The handler captures this before it is set, and the view may delete the editor while a
        // question runs; QPointer is null in both cases, which the handler tests for.
        QPointer<QLineEdit> editor;
        // A persistent index keeps pointing at the edited row even if the overwrite removes
        // another one.
        const QPersistentModelIndex edited(f.Item("data").index());
        std::vector<QString> questions;
        vellicor::SetMessageBoxHandler([&](const QString&, const QString& text, vellicor::MsgButtons,
                                           vellicor::MsgIcon) {
            questions.push_back(text);
            // Only the first question sends a second commit. Without that limit, a commit that
            // wrongly asked again would call this handler over and over.
            if (questions.size() == 1 && editor)
                details->itemDelegateForIndex(edited)->setModelData(editor, f.Items(), edited);
            return vellicor::MsgResult::Yes;
        });
        editor = TypeCaption(f, "data", "both");
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!f.form->Services()->EditingCaption());
        QCOMPARE(questions, std::vector<QString>{"Section already exists. Do you want to overwrite it?"});
        // Overwritten once, as answered: the renamed item alone stands for the section.
        QCOMPARE(f.Captions(), (std::vector<std::string>{"global", "homes", "Printers", "both", "emptypath", "bare"}));
        // The value tells which section survived: /srv/data came with the renamed one, while the
        // overwritten "both" had /srv/path.
        QCOMPARE(f.Value("both", "path"), std::string("/srv/data"));
        QCOMPARE(f.Value("data", "path"), std::string("<absent>"));
    }

    void listKeepsTheKeyboardAfterARenameQuestion() {
        // A real question box takes the focus from the caption editor; once answered, the keys of
        // the list must work again without a click.
        Fixture f;
        f.Open(Mixed);
        vellicor::SetMessageBoxHandler({});  // the real box, answered No below
        auto* editor = TypeCaption(f, "data", "both");
        QVERIFY(editor);
        bool answered = false;
        WhenModal([&](QWidget* box) {
            auto* question = qobject_cast<QMessageBox*>(box);
            // Any other modal window gives a null cast, so answered stays false and the wait below
            // fails.
            if (question) question->button(QMessageBox::No)->click();
            answered = question != nullptr;
        });
        QTest::keyClick(editor, Qt::Key_Return);  // the editor commits on the next pass of the loop
        QTRY_VERIFY(answered);
        QTRY_VERIFY(!f.form->Services()->EditingCaption());
        f.form->activateWindow();  // as the window system does once the box is gone
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.Control<QTreeView>("serviceDetailsView")));
        QVERIFY(f.Item("data"));
        // Having the focus is not quite enough; F2 must also open the editor again, with no click
        // in between.
        QTest::keyClick(f.Control<QTreeView>("serviceDetailsView"), Qt::Key_F2);
        QVERIFY(f.form->Services()->EditingCaption());
    }

    // The pop-up menu's commands are the Edit menu's: one action each, whichever menu runs it.
    void popupMenu() {
        Fixture f;
        f.Open(Mixed);
        const char* const names[] = {"newServiceAction", "modifyServiceAction", "deleteServiceAction",
                                     "duplicateServiceAction"};
        const QList<QAction*> popup = f.Control<QMenu>("serviceMenu")->actions();
        // The Edit menu opens with Undo, Redo and a separator; its service commands follow.
        const QList<QAction*> edit = f.Control<QMenu>("editMenu")->actions().mid(3);
        // Four service commands, a separator, the access matrix, a separator and two moves make
        // nine; the indexes below rely on this.
        QCOMPARE(popup.size(), 9);
        // Compares pointers, not texts: a second action with the same caption would fail here.
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(popup[i], f.Control<QAction>(names[i]));
            QCOMPARE(edit[i], popup[i]);
        }
        // After a separator, "Who can use what", the Edit menu's too.
        QVERIFY(popup[4]->isSeparator());
        QCOMPARE(popup[5], f.Control<QAction>("accessMatrixAction"));
        QCOMPARE(edit[4], popup[5]);
        // After another, the moves between the file and Samba's registry.
        QVERIFY(popup[6]->isSeparator());
        QCOMPARE(popup[7], f.Control<QAction>("moveToRegistryAction"));
        QCOMPARE(popup[8], f.Control<QAction>("copyToFileAction"));
        QCOMPARE(edit[5], popup[7]);
        QCOMPARE(edit[6], popup[8]);
        QCOMPARE(popup[0]->text(), QStringLiteral("&New"));
        QCOMPARE(popup[0]->statusTip(), QStringLiteral("Adds a new entry to the list"));
        f.Select("data");
        f.Control<QAction>("duplicateServiceAction")->trigger();
        QVERIFY(f.Item("Copy of data"));
        f.Control<QAction>("newServiceAction")->trigger();
        QVERIFY(f.Item("NewService"));
        f.Select("bare");
        // Delete asks first, so its Yes has to be waiting before the trigger.
        f.answers = {vellicor::MsgResult::Yes};
        f.Control<QAction>("deleteServiceAction")->trigger();
        QVERIFY(!f.Item("bare"));
    }

    void popupMenuHintsReachTheStatusBar() {
        // The pop-up menu is a window of its own; its items' hints must still show in the main window.
        Fixture f;
        f.Open(Mixed);
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        auto* menu = f.Control<QMenu>("serviceMenu");
        // popup returns at once, whereas exec would hold the test until the menu closed.
        menu->popup(f.form->mapToGlobal(QPoint(40, 40)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // Two items are visited so that the message has to change with the mouse, not just appear
        // once.
        for (const char* name : {"deleteServiceAction", "duplicateServiceAction"}) {
            QAction* action = f.Control<QAction>(name);
            QTest::mouseMove(menu, menu->actionGeometry(action).center());
            QTRY_COMPARE(f.Control<QStatusBar>("StatusBar")->currentMessage(), action->statusTip());
        }
        menu->hide();
        // The last hint must go when the menu closes, or it would stay behind for a command no
        // longer pointed at.
        QTRY_VERIFY(f.Control<QStatusBar>("StatusBar")->currentMessage().isEmpty());
    }
};

VELLICOR_UI_TEST(ServicesListTest)
#include "ui_services_list.moc"
