#include "OpenRemoteDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "Error.h"
#include "SshTarget.h"

namespace {

constexpr auto kRecentHostsKey = "remote/recentHosts";
constexpr int kMaxRecentHosts = 8;

// Blanks at both ends go before the encoding, so a field of blanks alone counts as empty in
// Location.
std::string Bytes(const QString& text) { return text.trimmed().toLocal8Bit().toStdString(); }

} // namespace

OpenRemoteDialog::OpenRemoteDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Open remote"));
    hostBox = new QComboBox(this);
    hostBox->setObjectName(QStringLiteral("host"));
    hostBox->setEditable(true);
    hostBox->addItems(RecentHosts());
    // Filling an empty combo box selects its first entry; -1 clears that, so the dialog opens with
    // no host chosen.
    hostBox->setCurrentIndex(-1);
    userEdit = new QLineEdit(this);
    userEdit->setObjectName(QStringLiteral("user"));
    userEdit->setPlaceholderText(tr("as ssh chooses"));
    portEdit = new QLineEdit(this);
    portEdit->setObjectName(QStringLiteral("port"));
    portEdit->setPlaceholderText(tr("as ssh chooses"));
    pathEdit = new QLineEdit(QStringLiteral("/etc/samba/smb.conf"), this);
    pathEdit->setObjectName(QStringLiteral("path"));
    locationLabel = new QLabel(this);
    locationLabel->setObjectName(QStringLiteral("location"));
    locationLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));

    auto* form = new QFormLayout;
    form->addRow(tr("&Host:"), hostBox);
    form->addRow(tr("&User:"), userEdit);
    form->addRow(tr("P&ort:"), portEdit);
    form->addRow(tr("&Path:"), pathEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(locationLabel);
    layout->addWidget(buttons);

    connect(hostBox, &QComboBox::currentTextChanged, this, [this] { UpdateLocation(); });
    // textActivated comes from the user's choice, not from setEditText, so TakeRecentHost can
    // write to the box without starting itself again.
    connect(hostBox, &QComboBox::textActivated, this, &OpenRemoteDialog::TakeRecentHost);
    for (QLineEdit* edit : {userEdit, portEdit, pathEdit})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateLocation(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // No field has signalled yet, so the first state is set here: the path is filled but the host
    // is empty, hence the hint is shown and Open is disabled.
    UpdateLocation();
}

// A recent entry "USER@HOST:PORT" fills the three fields it holds.
void OpenRemoteDialog::TakeRecentHost(const QString& entry) {
    try {
        if (const auto target = vellicor::ParseSshTarget("ssh://" + Bytes(entry) + "/x")) {
            const QSignalBlocker blocker(hostBox);
            hostBox->setEditText(QString::fromLocal8Bit(target->Host));
            // User and port are written even when empty, so nothing of an earlier host stays
            // behind.
            userEdit->setText(QString::fromLocal8Bit(target->User));
            portEdit->setText(QString::fromLocal8Bit(target->Port));
        }
    } catch (const vellicor::Error&) {
        // an entry that no longer reads as a host is left as typed
    }
    UpdateLocation();
}

// The fields are joined to a name and parsed back; a null result and a thrown Error both become an
// empty string, so callers have one test for "not usable".
QString OpenRemoteDialog::Location() const {
    vellicor::SshTarget target{Bytes(userEdit->text()), Bytes(hostBox->currentText()), Bytes(portEdit->text()),
                               Bytes(pathEdit->text())};
    if (target.Host.empty() || target.Path.empty()) return {};
    const std::string name = vellicor::SshTargetName(target);
    try {
        // The fields as ssh will be given them: a host that is an option, a port that is no number, fail here.
        if (!vellicor::ParseSshTarget(name)) return {};
    } catch (const vellicor::Error&) {
        return {};
    }
    return QString::fromLocal8Bit(name);
}

void OpenRemoteDialog::UpdateLocation() {
    const QString location = Location();
    locationLabel->setText(location.isEmpty() ? tr("Give a host and a path.") : location);
    buttons->button(QDialogButtonBox::Open)->setEnabled(!location.isEmpty());
}

QStringList OpenRemoteDialog::RecentHosts() { return QSettings().value(kRecentHostsKey).toStringList(); }

void OpenRemoteDialog::RememberHost(const QString& Location) {
    try {
        const auto target = vellicor::ParseSshTarget(Bytes(Location));
        if (!target) return;
        const QString host = QString::fromLocal8Bit(vellicor::SshHostLabel(*target));
        QStringList hosts = RecentHosts();
        // Removing before prepending moves a known host to the front instead of listing it twice.
        // With eight stored, a new host makes nine and the last is dropped; a known one goes from
        // eight to seven and back, and none is lost.
        hosts.removeAll(host);
        hosts.prepend(host);
        while (hosts.size() > kMaxRecentHosts) hosts.removeLast();
        QSettings().setValue(kRecentHostsKey, hosts);
    } catch (const vellicor::Error&) {
    }
}
