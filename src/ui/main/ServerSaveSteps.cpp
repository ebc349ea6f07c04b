#include "ServerSaveSteps.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QSettings>
#include <filesystem>

#include "Error.h"
#include "MessageBox.h"
#include "FileIo.h"

namespace vellicor {
namespace {

const QString kReloadKey = QStringLiteral("Samba/ReloadAfterSave");

ServerSaveSeams& Seams() {
    static ServerSaveSeams seams;
    return seams;
}

QString Local(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }

bool AskReloadInABox(const QString& file, bool& dontAskAgain) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Reload Samba"),
                    QStringLiteral("%1 is the file the running Samba server reads. Reload Samba now, so that it "
                                   "uses the saved settings?")
                        .arg(file),
                    QMessageBox::Yes | QMessageBox::No);
    QCheckBox always(QStringLiteral("Don't ask again: always do this after saving it"));
    box.setCheckBox(&always);
    const bool yes = box.exec() == QMessageBox::Yes;
    dontAskAgain = always.isChecked();
    return yes;
}

} // namespace

void SetServerSaveSeams(ServerSaveSeams seams) { Seams() = std::move(seams); }

bool PrepareSaveRights(const std::string& Target, SaveOptions& Options) {
    // A folder that is not there is no question of rights: the save's own error says what is wrong.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(FollowLinks(Target)).parent_path();
    if (!std::filesystem::is_directory(folder.empty() ? "." : folder, error)) return true;
    const auto& canWrite = Seams().CanWriteDirectly;
    if (canWrite ? canWrite(Target) : CanWriteDirectly(Target)) return true;
    if (MessageBox(QStringLiteral("Save as administrator"),
                   QStringLiteral("You may not replace %1: it or its folder belongs to another user (usually the "
                                  "administrator, root).\n\nSave it as administrator? You will be asked for the "
                                  "administrator's password; a numbered backup of the present file is kept.")
                       .arg(Local(Target)),
                   MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
        return false;
    // A refusal or a cancel comes back as the save's error, which names the file and says what was kept.
    Options.Replace = AdministratorReplace(Seams().Elevation);
    return true;
}

ReloadPreference StoredReloadPreference() {
    const QString value = QSettings().value(kReloadKey).toString();
    if (value == QStringLiteral("always")) return ReloadPreference::Always;
    if (value == QStringLiteral("never")) return ReloadPreference::Never;
    return ReloadPreference::Ask;
}

void StoreReloadPreference(ReloadPreference preference) {
    QSettings().setValue(kReloadKey, preference == ReloadPreference::Always  ? QStringLiteral("always")
                                     : preference == ReloadPreference::Never ? QStringLiteral("never")
                                                                             : QStringLiteral("ask"));
}

void OfferReload(const std::string& Target, const std::function<void(const QString&)>& status) {
    const ServerSaveSeams& seams = Seams();
    if (!(seams.IsServerFile ? seams.IsServerFile(Target) : IsServerConfiguration(Target))) return;
    if (!(seams.ReloadAvailable ? seams.ReloadAvailable() : !LocateSmbcontrol().empty())) return;
    ReloadPreference preference = StoredReloadPreference();
    if (preference == ReloadPreference::Never) return;
    if (preference == ReloadPreference::Ask) {
        bool dontAskAgain = false;
        const bool reload = seams.AskReload ? seams.AskReload(Local(Target), dontAskAgain) : AskReloadInABox(Local(Target), dontAskAgain);
        if (dontAskAgain) StoreReloadPreference(reload ? ReloadPreference::Always : ReloadPreference::Never);
        if (!reload) return;
    }
    const ReloadResult result = seams.Reload ? seams.Reload(Target) : ReloadSamba(Target);
    status(result.Reloaded ? QStringLiteral("Samba reloaded %1.").arg(Local(Target)) : Local(result.Message));
}

} // namespace vellicor
