/*
 * Shows a notice for a configuration that brings in Samba's registry and lists that registry
 * through net in two separate jobs: one hands the shares to a receiver, the other fills a dialog
 * when its button is clicked. ShowFor sets the notice and the configuration the later steps work
 * on, then starts the listing of shares. Each listing asks the rights object for its net options
 * as it starts, so a grant made after a refusal counts from the next listing on.
 */
#include "RegistryBar.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "BackgroundJob.h"
#include "NetConf.h"
#include "RegistryNotice.h"
#include "RegistryRights.h"

RegistryBar::RegistryBar(RegistryRights& Rights, QWidget* parent) : QFrame(parent), rights_(Rights) {
    setObjectName(QStringLiteral("registryBar"));
    setFrameShape(QFrame::StyledPanel);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("registryBarText"));
    text_->setWordWrap(true);
    open_ = new QPushButton(tr("Show the registry's shares..."), this);
    open_->setObjectName(QStringLiteral("openRegistryButton"));
    admin_ = new QPushButton(tr("Read it as administrator..."), this);
    admin_->setObjectName(QStringLiteral("registryAdminButton"));
    admin_->hide();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(text_, 1);
    layout->addWidget(admin_);
    layout->addWidget(open_);
    job_ = new vellicor::BackgroundJob(this);
    sharesJob_ = new vellicor::BackgroundJob(this);
    connect(open_, &QPushButton::clicked, this, &RegistryBar::ListRegistry);
    connect(admin_, &QPushButton::clicked, this, &RegistryBar::ReadAsAdministrator);
    // Stays hidden until ShowFor gets bytes that yield a notice.
    hide();
}

void RegistryBar::ShowFor(const std::string& Bytes, const std::string& Configuration) {
    const std::string text = vellicor::RegistryNoticeText(Bytes);
    configuration_ = Configuration;
    notice_ = QString::fromLocal8Bit(text);
    text_->setText(notice_);
    admin_->hide();
    setVisible(!text.empty());
    // Without a notice or a receiver net is not run, and the cancel keeps a listing begun for an
    // earlier file from still being delivered.
    if (text.empty() || !receiver_) {
        sharesJob_->Cancel();
        return;
    }
    ListShares();
}

void RegistryBar::ListShares() {
    // The configuration and the net options are copied before the job starts, so the work reads no
    // member of the bar.
    sharesJob_->Start<std::vector<vellicor::RegistryShare>>(
        [configuration = configuration_, net = rights_.For(configuration_)](std::stop_token) {
            std::vector<vellicor::RegistryShare> shares =
                vellicor::RegistrySharesOf(vellicor::NetConf(configuration, net).List());
            // The listing has the global section beside the shares, but it holds the server's
            // settings and is no share.
            std::erase_if(shares, [](const vellicor::RegistryShare& share) { return share.Name == "global"; });
            return shares;
        },
        [this](vellicor::JobAnswer<std::vector<vellicor::RegistryShare>> answer) {
            if (answer.Error) {
                bool denied = false;
                try {
                    // The answer holds the exception as a pointer, so it is thrown again to learn
                    // its type. The two refusals set denied; with any other error it stays false
                    // and the error's text is shown.
                    std::rethrow_exception(answer.Error);
                } catch (const vellicor::NetConfAccessDenied&) {
                    denied = true;
                } catch (const vellicor::NetConfElevationRefused&) {
                    rights_.Revoke();  // the button offers it again
                    denied = true;
                } catch (...) {
                }
                // Only the administrator may open it: the bar says so and offers the administrator path.
                text_->setText(notice_ + (denied ? tr(" Samba's registry could not be read: only the administrator "
                                                      "may open it, so its shares are not listed.")
                                                 : tr(" (its shares could not be listed: %1)")
                                                       .arg(QString::fromLocal8Bit(answer.ErrorText()))));
                admin_->setVisible(denied);
                return;
            }
            // Undoes what an earlier refusal left: the extra button and the longer text.
            admin_->hide();
            text_->setText(notice_);
            // Both callers of ListShares test receiver_ before they start the job.
            receiver_(*answer.Value);
        });
}

void RegistryBar::ReadAsAdministrator() {
    // The grant must come before ListShares, which asks for the net options at once. With no
    // receiver it still serves the dialog's listing.
    rights_.Grant(configuration_);
    admin_->hide();
    if (receiver_) ListShares();
}

void RegistryBar::SetSharesReceiver(std::function<void(const std::vector<vellicor::RegistryShare>&)> Receiver) {
    receiver_ = std::move(Receiver);
}

void RegistryBar::ListRegistry() {
    // Off until the answer comes, so further clicks cannot start the listing again; the answer
    // turns it on first, after an error too.
    open_->setEnabled(false);
    job_->Start<std::string>(
        [configuration = configuration_, net = rights_.For(configuration_)](std::stop_token) {
            return vellicor::NetConf(configuration, net).List();
        },
        [this](vellicor::JobAnswer<std::string> answer) {
            open_->setEnabled(true);
            // A failure is shown in the same dialog, with the error's text in place of the
            // listing.
            const QString listing = answer.Error ? QString::fromLocal8Bit(answer.ErrorText())
                                                 : QString::fromLocal8Bit(*answer.Value);
            emit RegistryListed(listing);
            auto* dialog = new QDialog(this);
            dialog->setObjectName(QStringLiteral("registryListingDialog"));
            // Each listing makes a new dialog, which deletes itself once closed.
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->setWindowTitle(tr("Samba's registry of %1").arg(QString::fromLocal8Bit(configuration_)));
            auto* view = new QPlainTextEdit(listing.isEmpty() ? tr("The registry holds no settings.") : listing, dialog);
            view->setObjectName(QStringLiteral("registryListing"));
            view->setReadOnly(true);
            auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
            // The Close button has the reject role, so it is rejected, not accepted, that must be
            // connected.
            connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
            auto* layout = new QVBoxLayout(dialog);
            layout->addWidget(view);
            layout->addWidget(buttons);
            dialog->resize(520, 360);
            // open() returns at once, so the job's callback does not wait for the user as it would
            // with exec().
            dialog->open();
        });
}
