// Text fields hold one line: what is pasted into them loses its line breaks, NUL and Ctrl-Z, with a
// note, so a paste can never put a section or a root command of its own into the file.
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include "SingleLineGuard.h"
#include "ui_services_fixture.h"

using namespace services_test;

namespace {

struct PasteCase {
    const char* what;
    QString pasted;
    QString kept;
};

const QString Injection = QStringLiteral("x\n[evil]\nroot preexec = /bin/sh");

QList<PasteCase> PasteCases() {
    return {
        {"line feeds", Injection, QStringLiteral("x[evil]root preexec = /bin/sh")},
        {"DOS line ends", QStringLiteral("one\r\ntwo\r\n"), QStringLiteral("onetwo")},
        {"a lone carriage return", QStringLiteral("a\rb"), QStringLiteral("ab")},
        {"Ctrl-Z", QStringLiteral("a") + QChar(0x1a) + QStringLiteral("b"), QStringLiteral("ab")},
        {"NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("ab")},
    };
}

// Pastes as the user does: the text on the clipboard, Ctrl+V in the focused field.
void Paste(QLineEdit* field, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

bool NoteShown() { return QToolTip::isVisible() && QToolTip::text() == SingleLineNote(); }

} // namespace

class SingleLineGuardTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        QToolTip::hideText();
        QGuiApplication::clipboard()->clear();
    }

    // Every field of a form is guarded by the one call, whichever way the text arrives.
    void pastedTextLosesWhatWouldBreakTheLine() {
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* first = new QLineEdit(&form);
        auto* second = new QLineEdit(&form);
        layout->addWidget(first);
        layout->addWidget(second);
        GuardSingleLineEdits(&form);
        form.show();
        for (const PasteCase& c : PasteCases()) {
            for (QLineEdit* field : {first, second}) {
                field->setText(QStringLiteral("<>"));
                field->setCursorPosition(1);
                QToolTip::hideText();
                Paste(field, c.pasted);
                QCOMPARE(field->text(), QStringLiteral("<") + c.kept + QStringLiteral(">"));
                QCOMPARE(field->cursorPosition(), 1 + c.kept.size());  // after what was pasted
                QVERIFY2(NoteShown(), c.what);
            }
            second->clear();
            second->insert(c.pasted);  // a drop and the context menu's paste insert the same way
            QCOMPARE(second->text(), c.kept);
        }
    }

    void aCleanPasteAndTheProgramsOwnTextsAreLeftAlone() {
        QWidget form;
        auto* field = new QLineEdit(&form);
        GuardSingleLineEdits(&form);
        form.show();
        Paste(field, QStringLiteral("plain text \\ with ; and #"));
        QCOMPARE(field->text(), QStringLiteral("plain text \\ with ; and #"));
        QVERIFY(!NoteShown());
        // What the program shows from the file keeps its bytes until the user edits it.
        const QString fromFile = QStringLiteral("a") + QChar(0x1a) + QStringLiteral("b");
        field->setText(fromFile);
        QCOMPARE(field->text(), fromFile);
        QVERIFY(!NoteShown());
    }

    // The forms' text fields: the global page (its note also in the status bar), the section editor,
    // the command composer.
    void everyFormGuardsItsTextFields() {
        Fixture f;
        f.form->show();
        QLineEdit* workgroup = f.form->findChild<QLineEdit*>(QStringLiteral("workgroup"));
        QVERIFY(workgroup);
        Paste(workgroup, Injection);
        QCOMPARE(workgroup->text(), QStringLiteral("x[evil]root preexec = /bin/sh"));
        QVERIFY(NoteShown());
        QStatusBar* status = f.form->findChild<QStatusBar*>(QStringLiteral("StatusBar"));
        QVERIFY(status);
        QCOMPARE(status->currentMessage(), SingleLineNote());

        SectionEditorDialog editor;
        CommandComposerDialog composer;
        for (QWidget* form : {static_cast<QWidget*>(&editor), static_cast<QWidget*>(&composer)}) {
            form->show();
            const QList<QLineEdit*> fields = form->findChildren<QLineEdit*>();
            QVERIFY(!fields.isEmpty());
            for (QLineEdit* field : fields) {
                if (!field->isEnabled() || field->isReadOnly() || !field->inputMask().isEmpty()) continue;
                field->clear();
                field->insert(Injection);
                QCOMPARE(field->text().contains(QLatin1Char('\n')), false);
            }
            form->hide();
        }
    }

    // The whole way: a comment pasted in the section editor, OK, and the file holds no new section.
    void aPastedCommentAddsNoSectionToTheFile() {
        Fixture f;
        f.Open("[global]\n   workgroup = WORK\n\n[share]\n   path = /srv/share\n   comment = old\n");
        f.Select("share");
        bool pasted = false;
        WhenModal([&](QWidget* dialog) {
            auto* comment = dialog->findChild<QLineEdit*>(QStringLiteral("comment"));
            auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("okButton"));
            if (comment && ok) {
                comment->selectAll();
                Paste(comment, Injection);
                pasted = comment->text() == QStringLiteral("x[evil]root preexec = /bin/sh");
                ok->click();
            }
        });
        f.form->Services()->ModifyService();
        QVERIFY(pasted);
        std::vector<std::string> sections;
        vellicor::ProfileFile(f.form->CurrentDocument().WorkFile()).ReadSections(sections);
        QCOMPARE(sections, (std::vector<std::string>{"global", "share"}));
        QCOMPARE(vellicor::ProfileFile(f.form->CurrentDocument().WorkFile()).ReadString("share", "comment", ""),
                 std::string("x[evil]root preexec = /bin/sh"));
        QVERIFY(!vellicor::ProfileFile(f.form->CurrentDocument().WorkFile()).ReadValue("share", "root preexec"));
    }
};

VELLICOR_UI_TEST(SingleLineGuardTest)
#include "ui_single_line_guard.moc"
