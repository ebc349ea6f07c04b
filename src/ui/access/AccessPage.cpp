/*
 * Explains step by step whether one user, coming from one client, may connect to, read and write a
 * share. ShowShare must come first: it stores the files and the share that Explain works on, and
 * fetches the user names in the background. Explain reads the share's settings on the window's
 * thread, then lets a second job ask the system and compute the answer. ShowAnswer lists the steps
 * and sums them up, and choosing a step that has a parameter passes its name on through
 * ParameterChosen.
 */
#include "AccessPage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <arpa/inet.h>

#include "AccessExplainer.h"
#include "AccessHomes.h"
#include "AccessMarks.h"
#include "AccessSeams.h"
#include "ParameterCatalogue.h"

using namespace vellicor;

namespace {

QString Local(const std::string& text) { return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())); }

QString Where(const AccessStep& step) {
    if (step.Line > 0) return Local(step.File) + QLatin1Char(':') + QString::number(step.Line);
    return step.Parameter.empty() ? QString() : QStringLiteral("Samba's default");
}

// Text that parses as an IPv4 or IPv6 address fills the first member, anything else the second, as
// a host name. An incomplete address such as "192.168.1" is no address for inet_pton and so is
// passed as a name. Sixteen bytes hold the longer of the two address forms.
ClientHost ClientOf(const std::string& text) {
    unsigned char bytes[16];
    if (::inet_pton(AF_INET, text.c_str(), bytes) == 1 || ::inet_pton(AF_INET6, text.c_str(), bytes) == 1) return {text, ""};
    return {"", text};
}

QString Word(Tri value) {
    return value == Tri::Yes ? QStringLiteral("yes") : value == Tri::No ? QStringLiteral("no") : QStringLiteral("cannot tell");
}

// The role under which column 0 keeps a step's parameter name; ShowAnswer writes it and ChooseStep
// reads it back.
constexpr int ParameterRole = Qt::UserRole + 1;

} // namespace

AccessPage::AccessPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("accessPage"));
    userBox = new QComboBox;
    userBox->setObjectName(QStringLiteral("accessUser"));
    // The box has a line edit only while it is editable; the connection to lineEdit() further down
    // relies on this.
    userBox->setEditable(true);
    userBox->setMinimumContentsLength(16);
    userBox->setToolTip(QStringLiteral("A user of Samba or of the system, or \"guest\" for a connection without a name"));
    fromEdit = new QLineEdit(QStringLiteral("127.0.0.1"));
    fromEdit->setObjectName(QStringLiteral("accessFrom"));
    fromEdit->setToolTip(QStringLiteral("The client's address or host name"));
    explainButton = new QPushButton(QStringLiteral("E&xplain"));
    explainButton->setObjectName(QStringLiteral("accessExplain"));
    stepsView = new QTreeWidget;
    stepsView->setObjectName(QStringLiteral("accessSteps"));
    stepsView->setRootIsDecorated(false);
    stepsView->setHeaderLabels({QStringLiteral("Verdict"), QStringLiteral("Step"), QStringLiteral("Why"), QStringLiteral("Line")});
    // The reason is the longest text, so its column takes the remaining width and the others are
    // fitted to their contents.
    stepsView->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    stepsView->setWordWrap(true);
    stepsView->setAccessibleName(QStringLiteral("Steps of Samba's decision"));
    fromEdit->setAccessibleName(QStringLiteral("Client address"));
    userBox->setAccessibleName(QStringLiteral("User"));
    explainButton->setAccessibleName(QStringLiteral("Explain"));
    summaryLabel = new QLabel;
    summaryLabel->setObjectName(QStringLiteral("accessSummary"));
    summaryLabel->setWordWrap(true);

    auto* form = new QFormLayout;
    auto* userRow = new QHBoxLayout;
    userRow->addWidget(userBox, 1);
    auto* fromLabel = new QLabel(QStringLiteral("&from"));
    // A label's shortcut letter needs a buddy to move the focus to; the label itself takes none.
    fromLabel->setBuddy(fromEdit);
    userRow->addWidget(fromLabel);
    userRow->addWidget(fromEdit, 1);
    userRow->addWidget(explainButton);
    auto* userLabel = new QLabel(QStringLiteral("&User"));
    userLabel->setBuddy(userBox);
    form->addRow(userLabel, userRow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(stepsView, 1);
    layout->addWidget(summaryLabel);

    connect(explainButton, &QPushButton::clicked, this, &AccessPage::Explain);
    connect(fromEdit, &QLineEdit::returnPressed, this, &AccessPage::Explain);
    connect(userBox->lineEdit(), &QLineEdit::returnPressed, this, &AccessPage::Explain);
    // Activation covers the keyboard and the click below covers the mouse; both lead to the same
    // handler.
    connect(stepsView, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { ChooseStep(item); });
    connect(stepsView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { ChooseStep(item); });
}

// The steps and the summary of the previous share are cleared at once, while the user list arrives
// later. The share is not explained until the user asks for it.
void AccessPage::ShowShare(const std::string& Source, const std::string& WorkFile, const std::string& Share) {
    source_ = Source;
    workFile_ = WorkFile;
    share_ = Share;
    stepsView->clear();
    summaryLabel->clear();
    usersJob_.Start<std::vector<std::string>>(
        [source = Source](std::stop_token) { return OfferedUsers(*CurrentAccessSystemMaker()(source, true)); },
        [this](JobAnswer<std::vector<std::string>> answer) {
            // Clearing and refilling the box changes its edit text, so the text is saved here and
            // put back after the last item is added.
            const QString typed = userBox->currentText();  // what the user typed meanwhile stays
            userBox->clear();
            // The guest entry is added before the answer is looked at, so it is offered even if
            // the users could not be fetched.
            userBox->addItem(QString::fromStdString(GuestUser));
            if (answer.Value)
                for (const std::string& user : *answer.Value) userBox->addItem(Local(user));
            userBox->setEditText(typed);
        });
}

// Does nothing before ShowShare has set a working copy. A missing user, an unknown share or a read
// error ends in the summary label without starting a job, and then Explained is not emitted.
void AccessPage::Explain() {
    if (workFile_.empty()) return;
    const std::string user = userBox->currentText().trimmed().toLocal8Bit().toStdString();
    const std::string from = fromEdit->text().trimmed().toStdString();
    if (user.empty()) {
        summaryLabel->setText(QStringLiteral("Choose or type a user first."));
        return;
    }
    // The file is read here (the profile cache is this thread's); the machine is asked off it.
    ShareAccessSettings settings;
    try {
        const AccessReader reader(workFile_, InstalledParameters());
        std::string spelt;
        // HasShare hands back the share's spelling in spelt, and the settings are asked for under
        // that name rather than under share_.
        if (!reader.HasShare(share_, spelt)) {
            summaryLabel->setText(QStringLiteral("Samba reads no share [%1] from the file as it stands.").arg(Local(share_)));
            return;
        }
        settings = reader.Settings(spelt);
    } catch (const std::exception& error) {
        summaryLabel->setText(Local(error.what()));
        return;
    }
    // The lines point into the opened file, not into its working copy.
    for (auto& [name, value] : settings.Values)
        if (value.File == workFile_) value.File = source_;
    // The two global host lists are held outside Values, so they need the same change of path on
    // their own.
    for (AccessValue* global : {&settings.GlobalHostsAllow, &settings.GlobalHostsDeny})
        if (global->File == workFile_) global->File = source_;
    summaryLabel->setText(QStringLiteral("Asking the system..."));
    explainJob_.Start<AccessAnswer>(
        [settings, user, from, source = source_](std::stop_token) {
            // The job uses copies of the settings, user, client and source path, so a call of
            // ShowShare meanwhile does not change the question being answered. An empty client
            // field stands for 127.0.0.1.
            const auto system = CurrentAccessSystemMaker()(source, true);
            // [homes] answers for the home share smbd makes from it for the user's session (after the map).
            return ExplainAccess(IsHomesName(settings.Share)
                                     ? HomeShareOf(settings, HomesSessionName(settings, user, *system), *system)
                                     : settings,
                                 {user, ClientOf(from.empty() ? "127.0.0.1" : from)}, *system);
        },
        [this](JobAnswer<AccessAnswer> answer) {
            // Either the steps or the error text is shown; Explained follows in both cases.
            if (answer.Value) ShowAnswer(*answer.Value);
            else summaryLabel->setText(Local(answer.ErrorText()));
            emit Explained();
        });
}

void AccessPage::ShowAnswer(const AccessAnswer& answer) {
    stepsView->clear();
    for (const AccessStep& step : answer.Steps) {
        // Created with the view as parent, the item is appended to it and owned by it, so clear()
        // also deletes it.
        auto* item = new QTreeWidgetItem(stepsView, {QString::fromLatin1(VerdictWord(step.Verdict)), Local(step.Step),
                                                     Local(step.Reason), Where(step)});
        item->setIcon(0, VerdictIcon(step.Verdict));
        item->setForeground(0, VerdictColor(step.Verdict));
        item->setData(0, ParameterRole, Local(step.Parameter));
        item->setToolTip(2, Local(step.Reason));
        // Only a step with a parameter gets this hint, which matches ChooseStep: a click on any
        // other step has no effect.
        if (!step.Parameter.empty()) item->setToolTip(3, QStringLiteral("Click to show %1 in All parameters").arg(Local(step.Parameter)));
    }
    for (int column = 0; column < 4; ++column)
        if (column != 2) stepsView->resizeColumnToContents(column);
    QString summary = QStringLiteral("Connect: %1, read: %2, write: %3").arg(Word(answer.Connect), Word(answer.Read), Word(answer.Write));
    // User and group go into one call of arg, so a "%2" inside a user name is not taken for a
    // placeholder.
    if (!answer.IdentityUser.empty())
        summary += QStringLiteral(", as %1:%2").arg(Local(answer.IdentityUser), Local(answer.IdentityGroup));
    // The modes are written in octal with at least four digits: 420 becomes "0644" and 493 becomes
    // "0755". A file mode of zero leaves out the whole part, folders included.
    if (answer.NewFileMode)
        summary += QStringLiteral("; new files %1, new folders %2")
                       .arg(answer.NewFileMode, 4, 8, QLatin1Char('0'))
                       .arg(answer.NewFolderMode, 4, 8, QLatin1Char('0'));
    summaryLabel->setText(summary);
}

void AccessPage::ChooseStep(QTreeWidgetItem* item) {
    // A null item and a step without a parameter both give an empty string, so nothing is emitted
    // for them.
    const QString parameter = item ? item->data(0, ParameterRole).toString() : QString();
    if (!parameter.isEmpty()) emit ParameterChosen(parameter);
}
