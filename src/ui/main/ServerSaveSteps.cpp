/*
 * Puts the user's questions and waits around a save: it tests the rights and may switch the
 * replace step to the administrator helper, takes the target's lock, runs the save in the
 * background and afterwards offers to reload Samba. The rights step must come before the save,
 * because it fills in the options the save is to use. The rights and reload steps read one shared
 * set of seams, where an empty function means the real one is called. The answer to the reload
 * question outlives the program through a single settings key.
 */
#include "ServerSaveSteps.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSettings>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>

#include "BackgroundJob.h"
#include "WaitWhileBusy.h"
#include "Error.h"
#include "MessageBox.h"
#include "FileIo.h"

namespace vellicor {
namespace {

const QString kReloadKey = QStringLiteral("Samba/ReloadAfterSave");

// One set for the whole process, made on first use. SetServerSaveSeams replaces it as a whole, so
// a member left empty in the new set falls back to the real function.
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
    // Declared after the box so that it is destroyed first: setCheckBox makes the box its owner,
    // and a box destroyed earlier would try to delete this stack object.
    QCheckBox always(QStringLiteral("Don't ask again: always do this after saving it"));
    box.setCheckBox(&always);
    // Whatever is not Yes counts as No, and the tick is read in both cases, so it can make a No
    // permanent too.
    const bool yes = box.exec() == QMessageBox::Yes;
    dontAskAgain = always.isChecked();
    return yes;
}

} // namespace

void SetServerSaveSeams(ServerSaveSeams seams) { Seams() = std::move(seams); }

// Options changes only when the user agrees to the administrator save; on the other paths that
// return true, the save goes on with the options it was given.
bool PrepareSaveRights(const std::string& Target, SaveOptions& Options) {
    // A folder that is not there is no question of rights: the save's own error says what is wrong.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(FollowLinks(Target)).parent_path();
    // A bare name such as smb.conf has an empty parent path, so the current folder is tested
    // instead. With the error argument a failed lookup gives false here and does not throw.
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

std::unique_ptr<TargetLock> TakeSaveLock(QWidget* parent, const std::string& Target) {
    // The usual case ends here, with no dialog and no job.
    if (std::unique_ptr<TargetLock> free = TargetLock::TryTake(Target)) return free;
    // Held by another program: wait for it below.
    const QString waiting = QStringLiteral("Waiting for another save of %1").arg(Local(Target));
    QProgressDialog dialog(waiting + QStringLiteral("..."), QStringLiteral("Cancel"), 0, 0, parent);
    dialog.setObjectName(QStringLiteral("saveLockWait"));
    dialog.setWindowTitle(QStringLiteral("Save"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    dialog.setMinimumDuration(0);

    // The job finds the holder (a look through /proc, which may take a while), then waits; it ends with
    // the wait: granted, or stopped within a few milliseconds of Cancel.
    struct Holder {
        std::mutex guard;
        std::optional<std::string> seen;  // set once it was looked for; empty text: it cannot be told
    };
    // The worker keeps its own reference to this, and the guard is needed because the worker
    // writes the text while the timer below reads it.
    const auto holder = std::make_shared<Holder>();
    BackgroundJob job;
    QEventLoop loop;
    std::optional<JobAnswer<std::unique_ptr<TargetLock>>> answer;
    job.Start<std::unique_ptr<TargetLock>>(
        [holder, Target](std::stop_token stop) {
            // Looked up before the wait starts, since the wait may block for as long as the other
            // program holds the lock and the dialog should name it during that time.
            const std::optional<LockHolder> found = HolderOfLock(Target);
            {
                const std::lock_guard<std::mutex> lock(holder->guard);
                holder->seen = found ? DescribeHolder(*found) : std::string();
            }
            // There is no time limit, so short of an error only a granted lock or the stop token
            // ends this wait.
            return std::make_unique<TargetLock>(Target, TargetLock::NoLimit, stop);
        },
        [&](JobAnswer<std::unique_ptr<TargetLock>> done) {
            answer = std::move(done);
            loop.quit();
        });
    const auto cancel = [&] {
        job.Cancel();
        loop.quit();
    };
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, cancel);
    QObject::connect(&dialog, &QDialog::rejected, &loop, cancel);  // Escape
    // Widgets may be touched only from the window's own thread, so the worker leaves its text in
    // the holder and this timer fetches it into the label.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        const std::lock_guard<std::mutex> lock(holder->guard);
        // Not looked up yet: ask again in 20 ms. Once the text is set, even to an empty one, it
        // does not change any more and the polling ends.
        if (!holder->seen) return;
        if (!holder->seen->empty()) dialog.setLabelText(waiting + QStringLiteral(" (%1)...").arg(Local(*holder->seen)));
        poll.stop();
    });
    poll.start(20);
    dialog.show();
    loop.exec();
    if (!answer) return nullptr;  // cancelled: the wait stops as the job goes
    // Take gives the lock or throws what ended the job. A cancelled wait becomes the same null as
    // above; other errors go on to the caller.
    try {
        return answer->Take();
    } catch (const LockWaitCancelled&) {
        return nullptr;
    }
}

SaveResult SaveInBackground(QWidget* parent, const std::string& Target, std::function<SaveResult()> Save) {
    return WaitWhileBusy<SaveResult>(parent, QStringLiteral("Saving %1...").arg(Local(Target)), std::move(Save));
}

// A missing or unknown stored word reads as Ask, so a damaged setting leads to the question and
// not to a silent reload.
ReloadPreference StoredReloadPreference() {
    const QString value = QSettings().value(kReloadKey).toString();
    if (value == QStringLiteral("always")) return ReloadPreference::Always;
    if (value == QStringLiteral("never")) return ReloadPreference::Never;
    return ReloadPreference::Ask;
}

void StoreReloadPreference(ReloadPreference preference) {
    // These words must stay the same as those StoredReloadPreference compares with; a changed word
    // would read back as Ask.
    QSettings().setValue(kReloadKey, preference == ReloadPreference::Always  ? QStringLiteral("always")
                                     : preference == ReloadPreference::Never ? QStringLiteral("never")
                                                                             : QStringLiteral("ask"));
}

// Leaves without calling status when the file is not the server's, no reload tool is found, the
// preference is Never or the user declines. Only a reload that was tried reports its outcome.
void OfferReload(const std::string& Target, const std::function<void(const QString&)>& status) {
    const ServerSaveSeams& seams = Seams();
    if (!(seams.IsServerFile ? seams.IsServerFile(Target) : IsServerConfiguration(Target))) return;
    if (!(seams.ReloadAvailable ? seams.ReloadAvailable() : !LocateSmbcontrol().empty())) return;
    ReloadPreference preference = StoredReloadPreference();
    if (preference == ReloadPreference::Never) return;
    if (preference == ReloadPreference::Ask) {
        bool dontAskAgain = false;
        const bool reload = seams.AskReload ? seams.AskReload(Local(Target), dontAskAgain) : AskReloadInABox(Local(Target), dontAskAgain);
        // The tick stores the answer just given: Yes becomes Always and No becomes Never. A No
        // without the tick holds for this save only, and the next one asks again.
        if (dontAskAgain) StoreReloadPreference(reload ? ReloadPreference::Always : ReloadPreference::Never);
        if (!reload) return;
    }
    // smbcontrol, or pkexec with it, may take a while: the window paints meanwhile.
    const ReloadResult result = WaitWhileBusy<ReloadResult>(
        QApplication::activeWindow(), QStringLiteral("Reloading Samba..."),
        [reload = seams.Reload, Target] { return reload ? reload(Target) : ReloadSamba(Target); });
    status(result.Reloaded ? QStringLiteral("Samba reloaded %1.").arg(Local(Target)) : Local(result.Message));
}

} // namespace vellicor
