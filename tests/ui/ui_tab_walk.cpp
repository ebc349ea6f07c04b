// The keyboard walk of every form: Tab from the first control reaches every control of the page
// shown, each once, in the order of the layout (top to bottom, left to right within a row), and each
// control tells a screen reader its name.
#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextEdit>

#include "AboutDialog.h"
#include "AccessibleNames.h"
#include "AdvancedGlobalsDialog.h"
#include "ManglingCharDialog.h"
#include "CommandComposerDialog.h"
#include "ui_main_fixture.h"

namespace {

using main_test::Fixture;

// The control the user sees for a focus widget: a spin box, not its inner line edit.
QWidget* ControlOf(QWidget* focused, QWidget* window) {
    QWidget* control = focused;
    for (QWidget* up = focused->parentWidget(); up && up != window; up = up->parentWidget())
        if (up->focusProxy() == control) control = up;
    return control;
}

QString Describe(QWidget* w) {
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

// Every control of window that Tab should reach as the window is shown now.
QList<QWidget*> Reachable(QWidget* window) {
    QList<QWidget*> all;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus)) continue;
        if (!w->isVisible() || !w->isEnabled()) continue;
        all << w;
    }
    return all;
}

// The name given to the control, else the one Qt reads for it (a button's text, a buddy label). On
// Linux Qt reads a drop-down list's current item as its name, so a list needs one given.
QString AccessibleName(QWidget* control) {
    if (!control->accessibleName().isEmpty()) return control->accessibleName();
    if (qobject_cast<QComboBox*>(control)) return QString();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    return face ? face->text(QAccessible::Name) : QString();
}

// Whether Tab may go from a to b: among controls of one box, never back up a column or left along
// a row (a next column, to the right, may start higher).
bool FollowsInLayout(QWidget* a, QWidget* b) {
    if (a->parentWidget() != b->parentWidget()) return true;
    const QRect ra = a->geometry(), rb = b->geometry();
    const bool leftOnSameRows = rb.right() <= ra.left() && rb.top() < ra.bottom();
    const bool upInSameColumn = rb.bottom() <= ra.top() && rb.left() < ra.right();
    return !leftOnSameRows && !upInSameColumn;
}

// Presses Tab (Ctrl+Tab in a text box that keeps Tab for its text) until the focus comes back.
QList<QWidget*> WalkWithTab(QWidget* first) {
    QList<QWidget*> visited;
    first->setFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([first] { return QApplication::focusWidget() == first; })) return visited;
    for (int step = 0; step < 400; ++step) {
        QWidget* focused = QApplication::focusWidget();
        if (!focused || (step > 0 && focused == first)) break;
        visited << focused;
        const bool keepsTab = (qobject_cast<QPlainTextEdit*>(focused) &&
                               !qobject_cast<QPlainTextEdit*>(focused)->tabChangesFocus()) ||
                              (qobject_cast<QTextEdit*>(focused) && !qobject_cast<QTextEdit*>(focused)->tabChangesFocus());
        QTest::keyClick(focused, Qt::Key_Tab, keepsTab ? Qt::ControlModifier : Qt::NoModifier);
    }
    return visited;
}

// The walk of the page shown: none skipped, none twice, each named.
void CheckWalk(QWidget* window, const QString& page) {
    window->show();
    window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    const QList<QWidget*> reachable = Reachable(window);
    QVERIFY2(!reachable.isEmpty(), qPrintable(page));
    const QList<QWidget*> visited = WalkWithTab(reachable.front());
    if (qEnvironmentVariableIsSet("VELLICOR_SHOW_WALK")) {
        QStringList names;
        for (QWidget* w : visited) names << Describe(w) + "=" + AccessibleName(ControlOf(w, window));
        qInfo("%s: %s", qPrintable(page), qPrintable(names.join(", ")));
    }
    for (QWidget* w : reachable)
        QVERIFY2(visited.contains(w), qPrintable(page + ": Tab skips " + Describe(w)));
    for (QWidget* w : visited) {
        QVERIFY2(visited.count(w) == 1, qPrintable(page + ": Tab comes twice to " + Describe(w)));
        // A name a reader can say: "..." on a button is none.
        const QString name = AccessibleName(ControlOf(w, window));
        QVERIFY2(name.contains(QRegularExpression(QStringLiteral("\\w"))),
                 qPrintable(page + ": no accessible name for " + Describe(ControlOf(w, window))));
    }
    for (qsizetype i = 1; i < visited.size(); ++i)
        QVERIFY2(FollowsInLayout(visited[i - 1], visited[i]),
                 qPrintable(page + ": Tab goes back from " + Describe(visited[i - 1]) + " to " + Describe(visited[i])));
}

// Each tab of every tab widget of window in turn, the rest of the window as it is.
void CheckEveryPage(QWidget* window, const QString& name) {
    window->show();
    const QList<QTabWidget*> tabs = window->findChildren<QTabWidget*>();
    if (tabs.isEmpty()) CheckWalk(window, name);
    for (QTabWidget* tab : tabs) {
        if (!tab->isVisible()) continue;
        for (int index = 0; index < tab->count() && !QTest::currentTestFailed(); ++index) {
            if (!tab->isTabVisible(index) || !tab->isTabEnabled(index)) continue;
            tab->setCurrentIndex(index);
            CheckWalk(window, name + " / " + tab->tabText(index));
        }
    }
    window->hide();  // the next window gets the focus
}

} // namespace

class TabWalkTest : public QObject {
    Q_OBJECT

private slots:
    // As the program does at its start.
    void initTestCase() { vellicor::NameControlsOfEveryWindow(*qApp); }

    void mainWindow() {
        Fixture f;
        f.OpenText("smb.conf", "[global]\n   workgroup = HOME\n[data]\n   path = /srv/data\n");
        CheckEveryPage(f.form.get(), QStringLiteral("main window"));
    }

    void sectionEditor() {
        Fixture f;
        f.OpenText("smb.conf", "[data]\n   path = /srv/data\n");
        SectionEditorDialog editor(f.form.get());
        CheckEveryPage(&editor, QStringLiteral("section editor"));
    }

    void dialogs() {
        Fixture f;
        AboutDialog about(f.form.get());
        CheckEveryPage(&about, QStringLiteral("about box"));
        // The advanced form: its table of every parameter is walked like any page; its preview is shown
        // disabled, so Tab reaches none of it, but a screen reader still reads each field.
        AdvancedGlobalsDialog advanced(f.form.get());
        CheckEveryPage(&advanced, QStringLiteral("advanced form"));
        for (QWidget* field : advanced.findChildren<QWidget*>())
            if (field->focusPolicy() & Qt::TabFocus)
                QVERIFY2(!AccessibleName(field).isEmpty(), qPrintable(Describe(field)));
        CommandComposerDialog composer(f.form.get());
        CheckEveryPage(&composer, QStringLiteral("command composer"));
        ManglingCharDialog characters(f.form.get());
        CheckEveryPage(&characters, QStringLiteral("character picker"));
    }
};

VELLICOR_UI_TEST(TabWalkTest)
#include "ui_tab_walk.moc"
