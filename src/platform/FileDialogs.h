#pragma once
// The common open, save, print and printer-setup dialogs behind one seam, so tests can answer them.
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace vellicor {

enum class FileDialogKind { Open, OpenAny, Save };  // OpenAny: the chosen file need not exist

// The chosen path, or nothing when the user cancelled. The dialog starts in folder when one is given,
// else where its kind's last choice was made; Samba's configuration files are its first filter.
std::optional<QString> RunFileDialog(QWidget* parent, FileDialogKind kind, const QString& title,
                                     const QString& folder = QString());
// True when the user confirmed.
bool RunPrintDialog(QWidget* parent);
bool RunPrinterSetupDialog(QWidget* parent);

struct DialogHandlers {
    std::function<std::optional<QString>(FileDialogKind, const QString& title)> file;
    std::function<bool()> print;
    std::function<bool()> printerSetup;
};
// Tests install answerers; members left empty use the real dialogs.
void SetDialogHandlers(DialogHandlers handlers);

} // namespace vellicor
