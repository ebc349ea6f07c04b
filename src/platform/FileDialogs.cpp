#include "FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace vellicor {
namespace {

DialogHandlers& Handlers() {
    static DialogHandlers handlers;
    return handlers;
}

// One printer for the run, so the printer setup carries over to the print dialog. Never deleted:
// it must not outlive the application object in a static destructor.
QPrinter& SharedPrinter() {
    static QPrinter* printer = new QPrinter;
    return *printer;
}

// Each kind of dialog opens where its last choice was made, as one dialog object kept for the run
// would.
QString& LastFolder(FileDialogKind kind) {
    static QString folders[3];
    return folders[static_cast<int>(kind)];
}

// Samba's configuration first; then every file, with or without a dot.
const QStringList kFilters = {QStringLiteral("Samba configuration (*.conf smb.conf*)"),
                              QStringLiteral("All Files (*)")};

} // namespace

std::optional<QString> RunFileDialog(QWidget* parent, FileDialogKind kind, const QString& title, const QString& folder) {
    if (Handlers().file) return Handlers().file(kind, title);
    QFileDialog dialog(parent, title);
    dialog.setObjectName(QStringLiteral("FileDialog"));
    dialog.setNameFilters(kFilters);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    switch (kind) {
    case FileDialogKind::Open:
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileDialogKind::OpenAny:
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileDialogKind::Save:
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);  // asks before overwriting
        break;
    }
    if (!folder.isEmpty()) dialog.setDirectory(folder);
    else if (!LastFolder(kind).isEmpty()) dialog.setDirectory(LastFolder(kind));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString chosen = dialog.selectedFiles().first();
    LastFolder(kind) = QFileInfo(chosen).absolutePath();
    return chosen;
}

bool RunPrintDialog(QWidget* parent) {
    if (Handlers().print) return Handlers().print();
    QPrintDialog dialog(&SharedPrinter(), parent);
    return dialog.exec() == QDialog::Accepted;
}

bool RunPrinterSetupDialog(QWidget* parent) {
    if (Handlers().printerSetup) return Handlers().printerSetup();
    QPageSetupDialog dialog(&SharedPrinter(), parent);
    return dialog.exec() == QDialog::Accepted;
}

void SetDialogHandlers(DialogHandlers handlers) { Handlers() = std::move(handlers); }

} // namespace vellicor
