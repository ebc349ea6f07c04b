/*
 * Fills a table of shares by users with the access each user has, and narrows it by a typed text.
 * ShowFile reads the share settings from the working copy on the window's thread, then hands them
 * to a background job that asks the system and computes the rows. The job's answer comes back to
 * ShowAnswer, which builds the headers and cells and applies the filter last. The header items are
 * the link between the two halves: the filter compares its text with them and not with the answer.
 */
#include "AccessMatrixDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "AccessHomes.h"
#include "AccessMarks.h"
#include "AccessSeams.h"
#include "ParameterCatalogue.h"

using namespace vellicor;

namespace {

// The size is passed along, so the conversion does not depend on a terminating null.
QString Local(const std::string& text) { return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())); }

// Write green, none red, cannot tell grey as the steps are; read in between, amber.
QIcon MarkOf(AccessLevel level) {
    switch (level) {
    case AccessLevel::Write: return VerdictIcon(AccessVerdict::Allowed);
    case AccessLevel::None: return VerdictIcon(AccessVerdict::Refused);
    case AccessLevel::Read: return ColouredMark(QColor(0xe0, 0x9a, 0x1c));
    case AccessLevel::CannotTell: break;
    }
    return VerdictIcon(AccessVerdict::CannotTell);
}

} // namespace

// The widgets are created without a parent; adding them to the layout makes the dialog their
// owner, so they are not deleted by hand.
AccessMatrixDialog::AccessMatrixDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("accessMatrixDialog"));
    setWindowTitle(QStringLiteral("Who can use what"));
    filterEdit = new QLineEdit;
    filterEdit->setObjectName(QStringLiteral("matrixFilter"));
    filterEdit->setPlaceholderText(QStringLiteral("Filter shares and users"));
    filterEdit->setClearButtonEnabled(true);
    table = new QTableWidget;
    table->setObjectName(QStringLiteral("matrixTable"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAccessibleName(QStringLiteral("Shares by users"));
    filterEdit->setAccessibleName(QStringLiteral("Filter"));
    noteLabel = new QLabel;
    noteLabel->setObjectName(QStringLiteral("matrixNote"));
    noteLabel->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filterEdit);
    layout->addWidget(table, 1);
    layout->addWidget(noteLabel);
    layout->addWidget(buttons);
    connect(filterEdit, &QLineEdit::textChanged, this, &AccessMatrixDialog::ApplyFilter);
    resize(720, 420);
}

// The old table is emptied first, so a file that cannot be read leaves only the error text and no
// rows of an earlier file. In that case no job starts and Filled is not emitted.
void AccessMatrixDialog::ShowFile(const std::string& Source, const std::string& WorkFile, const std::vector<std::string>& Users) {
    table->clear();
    table->setRowCount(0);
    table->setColumnCount(0);
    // The file is read here (the profile cache is this thread's); the machine is asked off it.
    std::vector<ShareAccessSettings> shares;
    try {
        const AccessReader reader(WorkFile, InstalledParameters());
        for (const std::string& share : reader.Shares()) shares.push_back(reader.Settings(share));
    } catch (const std::exception& error) {
        noteLabel->setText(Local(error.what()));
        return;
    }
    // Values read from the working copy are relabelled with the opened file's path, which the tool
    // tips then show. A value from another file keeps its own path.
    for (ShareAccessSettings& share : shares)
        for (auto& [name, value] : share.Values)
            if (value.File == WorkFile) value.File = Source;
    noteLabel->setText(QStringLiteral("Asking the system..."));
    job_.Start<Answer>(
        [shares = std::move(shares), Users, Source](std::stop_token) {
            // Many answers at once: folders are worked out from owner, mode and ACLs.
            const auto system = CurrentAccessSystemMaker()(Source, false);
            // The job works on its own copies of the settings and users and touches no widget; the
            // table is filled by the second function, from the finished answer.
            Answer answer{Users, {}};
            if (answer.Users.empty()) answer.Users = OfferedUsers(*system);
            for (const ShareAccessSettings& share : shares)
                answer.Rows.push_back(IsHomesName(share.Share) ? HomesRow(share, answer.Users, {"127.0.0.1", ""}, *system)
                                                               : AccessRow(share, answer.Users, {"127.0.0.1", ""}, *system));
            return answer;
        },
        [this](JobAnswer<Answer> answer) {
            // The note shows the error when there is no value. Filled is emitted in both cases, so
            // it marks the end of the job and not its success.
            if (answer.Value) ShowAnswer(*answer.Value);
            else noteLabel->setText(Local(answer.ErrorText()));
            emit Filled();
        });
}

// Cells are addressed by user position: each row must hold as many cells as there are users, in
// the same order, since the index is not checked here.
void AccessMatrixDialog::ShowAnswer(const Answer& answer) {
    // The counts are set before the labels, because header labels are given only to columns and
    // rows that exist.
    table->setColumnCount(static_cast<int>(answer.Users.size()));
    table->setRowCount(static_cast<int>(answer.Rows.size()));
    QStringList users, shares;
    for (const std::string& user : answer.Users) users << Local(user);
    for (const AccessMatrixRow& row : answer.Rows) shares << Local(row.Share);
    table->setHorizontalHeaderLabels(users);
    table->setVerticalHeaderLabels(shares);
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c) {
            const AccessCell& cell = answer.Rows[static_cast<std::size_t>(r)].Cells[static_cast<std::size_t>(c)];
            auto* item = new QTableWidgetItem(QString::fromLatin1(AccessWord(cell.Level)));
            item->setIcon(MarkOf(cell.Level));
            if (cell.Decided) {
                const AccessStep& step = *cell.Decided;
                QString tip = Local(step.Step) + QStringLiteral(": ") + Local(step.Reason);
                if (step.Line > 0) tip += QStringLiteral(" (%1:%2)").arg(Local(step.File)).arg(step.Line);
                else if (!step.Parameter.empty()) tip += QStringLiteral(" (Samba's default)");
                item->setToolTip(tip);
            }
            // The table takes ownership of the item.
            table->setItem(r, c, item);
        }
    table->resizeColumnsToContents();
    noteLabel->setText(QStringLiteral("From 127.0.0.1; the folders judged from their owner, mode and ACLs. "
                                      "The Access page of a share explains one user step by step."));
    // The filter may have been typed while the job was running, so it has to be applied to the new
    // rows too.
    ApplyFilter();
}

// With shares "data" and "music" and users "anna" and "ben", the text "ann" matches no share, so
// both rows stay and only the column "anna" is left. An empty text shows everything again.
void AccessMatrixDialog::ApplyFilter() {
    const QString text = filterEdit->text().trimmed();
    // A row or column without a header item counts as no match instead of being dereferenced.
    auto matches = [&](const QTableWidgetItem* header) { return header && header->text().contains(text, Qt::CaseInsensitive); };
    bool anyShare = false, anyUser = false;
    for (int r = 0; r < table->rowCount(); ++r) anyShare = anyShare || matches(table->verticalHeaderItem(r));
    for (int c = 0; c < table->columnCount(); ++c) anyUser = anyUser || matches(table->horizontalHeaderItem(c));
    // The text narrows the axis it names; an axis it names nothing of stays whole.
    for (int r = 0; r < table->rowCount(); ++r)
        table->setRowHidden(r, !text.isEmpty() && anyShare && !matches(table->verticalHeaderItem(r)));
    for (int c = 0; c < table->columnCount(); ++c)
        table->setColumnHidden(c, !text.isEmpty() && anyUser && !matches(table->horizontalHeaderItem(c)));
}
