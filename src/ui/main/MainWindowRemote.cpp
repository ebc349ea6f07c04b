// A configuration file on another machine in the main window: File > Open remote..., the remote copy
// the document opens, the host in the caption and the status bar, an unknown host key shown with its
// fingerprints and added to the known hosts only when the user confirms it, and a connection lost
// during a save: the edits stay, and the user may connect again.
#include <QCoreApplication>

#include "MainWindow.h"
#include "MessageBox.h"
#include "InstalledSamba.h"
#include "OpenRemoteDialog.h"
#include "RemoteCatalogue.h"
#include "ServerSaveSteps.h"
#include "SshHostKeys.h"
#include "WaitWhileBusy.h"

namespace {

QString Local(const std::string& text) { return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())); }

// The host's keys with their fingerprints, and the question whether they are the host's.
bool ConfirmHostKeys(const vellicor::SshTarget& target, const vellicor::ScannedHostKeys& keys) {
    const QString host = Local(vellicor::SshHostLabel(target));
    const QString text =
        QStringLiteral("The host key of %1 is not known. It gave these keys:\n\n%2\nCompare the fingerprint with "
                       "the one the server's administrator reads (ssh-keygen -l -f /etc/ssh/ssh_host_ed25519_key.pub "
                       "there). Connect to %1 and remember its key?")
            .arg(host, Local(keys.Fingerprints));
    return vellicor::MessageBox(QStringLiteral("Unknown host key"), text, vellicor::MsgButtons::YesNoDefaultNo,
                                vellicor::MsgIcon::Warning) == vellicor::MsgResult::Yes;
}

} // namespace

void MainWindow::OpenRemoteDocument() {
    if (!MaySetDocumentAside()) return;
    OpenRemoteDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted || dialog.Location().isEmpty()) return;
    LoadDocument(dialog.Location());
}

std::unique_ptr<vellicor::RemoteFile> MainWindow::ReadRemoteCopy(const std::string& Location) {
    const std::optional<vellicor::SshTarget> target = vellicor::ParseSshTarget(Location);
    if (!target) return nullptr;
    auto remote = std::make_unique<vellicor::RemoteFile>(*target);
    for (;;) {
        try {
            vellicor::WaitWhileBusy<bool>(this, QStringLiteral("Reading %1...").arg(Local(Location)), [&] {
                remote->Read();
                return true;
            });
            return remote;
        } catch (const vellicor::SshError& failure) {
            if (failure.What != vellicor::SshError::Kind::UnknownHostKey) throw;
            const vellicor::ScannedHostKeys keys = vellicor::WaitWhileBusy<vellicor::ScannedHostKeys>(
                this, QStringLiteral("Asking %1 for its keys...").arg(Local(target->Host)),
                [&] { return vellicor::ScanHostKeys(*target); });
            if (!ConfirmHostKeys(*target, keys)) throw vellicor::Error(std::string(failure.what()));
            vellicor::AddKnownHostKeys(*target, keys);
        }
    }
}

std::optional<vellicor::ParameterCatalogue> MainWindow::UseSambaOf(vellicor::RemoteFile* Remote) {
    if (!Remote && !DocumentIsRemote()) return std::nullopt;
    std::optional<vellicor::ParameterCatalogue> previous = vellicor::InstalledParameters();
    std::string note;
    if (Remote) {
        vellicor::ParameterCatalogue catalogue = vellicor::WaitWhileBusy<vellicor::ParameterCatalogue>(
            this, QStringLiteral("Asking Samba on %1 for its parameters...").arg(Local(Remote->Target().Host)),
            [&] { return vellicor::LoadRemoteCatalogue(Remote->Connection(), note); });
        vellicor::InstallParameters(std::move(catalogue));
    } else {
        vellicor::InstallCatalogueOfInstalledSamba(note);
    }
    if (!note.empty()) ShowHint(Local(note));
    return previous;
}

bool MainWindow::DocumentIsRemote() const { return remote_ && document_.SourceFile() == remote_->LocalPath(); }

QString MainWindow::DocumentLocation() const {
    return Local(DocumentIsRemote() ? remote_->Name() : document_.SourceFile());
}

QString MainWindow::RemoteCaption() const {
    return DocumentIsRemote() ? QStringLiteral(" on ") + Local(vellicor::SshHostLabel(remote_->Target())) : QString();
}

vellicor::SaveResult MainWindow::SaveRemote(vellicor::SaveOptions Options) {
    vellicor::RemoteSaveReport report;
    Options.Check = {};  // the remote Samba's check is the one that counts; the remote replace runs it
    Options.CheckInPlace = {};
    Options.Replace = remote_->Replacer(vellicor::RemoteSaveOptions{}, report);
    for (;;) {
        try {
            const std::string target = document_.SourceFile();
            vellicor::SaveResult result =
                vellicor::SaveInBackground(this, remote_->Name(), [&] { return document_.Save(target, Options); });
            // Checked there: what the remote check said is the note, its first line for the status bar.
            result.Check.Skipped = false;
            std::string said = report.Messages.substr(0, report.Messages.find('\n'));
            if (said.rfind("vellicor-conf: ", 0) == 0) said.erase(0, 15);
            result.Check.Note = said.empty() ? std::string() : "On " + vellicor::SshHostLabel(remote_->Target()) + ": " + said;
            return result;
        } catch (const vellicor::SshError& failure) {
            if (failure.What != vellicor::SshError::Kind::Lost) throw;
            // The edits are the document's, untouched by the failed save: a new connection may go on.
            const QString question =
                QStringLiteral("%1\n\nYour changes are kept. Connect again and save?").arg(Local(failure.what()));
            if (vellicor::MessageBox(QStringLiteral("Connection lost"), question, vellicor::MsgButtons::YesNo,
                                     vellicor::MsgIcon::Warning) != vellicor::MsgResult::Yes)
                throw vellicor::Error(std::string(failure.what()) + "; your changes are kept");
        }
    }
}
