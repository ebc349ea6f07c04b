/*
 * Puts together the help text for a parameter name from the installed manual page and the
 * installed parameter list, and shows it in a single reusable window. When there is no text, the
 * answer says which of the two sources fell short.
 */
#include "ParameterHelpText.h"

#include <QDialog>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "ParameterCatalogue.h"
#include "ParameterHelp.h"

namespace {

QString EntryText(const vellicor::ParameterHelpEntry& entry) {
    const QString kind = entry.Class == "G"   ? QStringLiteral(" (global)")
                         : entry.Class == "S" ? QStringLiteral(" (share)")
                                              : QString();
    // The manual's text is read as UTF-8, while parameter names elsewhere here are read in the
    // local 8-bit encoding.
    return QString::fromUtf8(entry.Name) + kind + QStringLiteral("\n\n") + QString::fromUtf8(entry.Text);
}

} // namespace

QString HelpTextFor(const std::string& name) {
    const vellicor::ParameterHelp& help = vellicor::InstalledHelp();
    if (help.Empty()) {
        const std::string& note = vellicor::InstalledHelpNote();
        return note.empty() ? QStringLiteral("No help: the manual page smb.conf(5) could not be read.")
                            : QString::fromLocal8Bit(note);
    }
    const vellicor::SambaParameter* parameter = vellicor::InstalledParameters().Find(name);
    const vellicor::ParameterHelpEntry* entry = help.Find(name);
    // The manual may lack the spelling asked for, so the catalogue's own name is tried next.
    if (!entry && parameter) entry = help.Find(parameter->Name);
    QString text = entry ? EntryText(*entry) : QString();
    if (parameter && parameter->Synonym)
        if (const auto* primary = help.Find(parameter->SynonymOf); primary && primary != entry)
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + EntryText(*primary);
    if (!text.isEmpty()) return text;
    // Calling a name unknown needs a list to judge by. With an empty list only the missing
    // paragraph is reported.
    if (!parameter && !vellicor::InstalledParameters().Empty())
        return QStringLiteral("%1 is unknown to this Samba: the server ignores the line.").arg(QString::fromLocal8Bit(name));
    return QStringLiteral("smb.conf(5) has no paragraph on %1.").arg(QString::fromLocal8Bit(name));
}

void ShowHelpWindow(QWidget* owner, const std::string& name) {
    // The dialog deletes itself on closing, which turns this pointer null, so the next call builds
    // a new one. The owner therefore counts only when the window is created.
    static QPointer<QDialog> window;
    if (!window) {
        window = new QDialog(owner ? owner->window() : nullptr);
        window->setObjectName(QStringLiteral("ParameterHelpWindow"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* text = new QPlainTextEdit(window);
        text->setObjectName(QStringLiteral("HelpText"));
        text->setReadOnly(true);
        text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        auto* layout = new QVBoxLayout(window);
        layout->addWidget(text);
        window->resize(640, 360);
    }
    window->setWindowTitle(QStringLiteral("Help - %1").arg(QString::fromLocal8Bit(name)));
    // Finds the field by the object name given above; the two must stay the same, as the result is
    // used without a null test.
    window->findChild<QPlainTextEdit*>(QStringLiteral("HelpText"))->setPlainText(HelpTextFor(name));
    window->show();
    window->raise();
}
