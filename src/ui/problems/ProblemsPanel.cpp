/*
 * Reads the working copy's bytes on each refresh, runs a scan and a testparm check over them as
 * two background jobs, and lists the findings with a button that fixes the selected one. Either
 * job may answer first: a check that beats the scan is held, since merging needs the scan's
 * findings. The flags scanning_ and checking_ say which answers are due; they choose the summary's
 * wording and, with it, when the shared bytes can be let go. A row leads back to its finding
 * through an index into shown_, so the two are rebuilt together. A fix ends in a new refresh.
 */
#include "ProblemsPanel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>
#include <filesystem>

#include "ErrorBox.h"
#include "ParameterCatalogue.h"
#include "TestparmCheck.h"

namespace {

using vellicor::Finding;
using vellicor::FindingSeverity;

enum Column { SeverityColumn, LineColumn, SectionColumn, MessageColumn };
constexpr int FindingRole = Qt::UserRole + 1;  // the finding's place in shown_

// The length is passed along, so a NUL byte inside the file's text does not cut it short.
QString Local(const std::string& text) { return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

ProblemsPanel::ProblemsPanel(vellicor::Document& Doc, QWidget* parent)
    : QDockWidget(QStringLiteral("Problems"), parent), document_(Doc) {
    setObjectName("ProblemsPanel");
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetClosable);
    // The job's stop token is handed on in the options, which is how cancelling the job reaches a
    // testparm that is still running.
    checker_ = [](const std::string& bytes, const std::string& target, std::stop_token stop) {
        vellicor::TestparmCheckOptions options;
        options.Stop = stop;
        return vellicor::CheckWithTestparm(bytes, target, options);
    };
    scanner_ = [](const std::string& bytes, const vellicor::ParameterCatalogue& catalogue) {
        return vellicor::FindingsOf(bytes, catalogue);
    };
    // WorkFile() is asked when a fix runs, not here, so the fix goes to the path the document has
    // by then.
    runFix_ = [this](const Finding& found) { vellicor::ApplyFindingFix(document_.WorkFile(), found); };

    auto* content = new QWidget(this);
    list_ = new QTreeWidget(content);
    list_->setObjectName("ProblemsList");
    list_->setColumnCount(4);
    list_->setHeaderLabels({QStringLiteral("Severity"), QStringLiteral("Line"), QStringLiteral("Section"),
                            QStringLiteral("Message")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setMinimumHeight(130);
    list_->setAlternatingRowColors(true);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A message reads whole, scrolled to where it must be.
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(MessageColumn, QHeaderView::ResizeToContents);
    list_->header()->setSectionResizeMode(SeverityColumn, QHeaderView::ResizeToContents);
    list_->header()->setSectionResizeMode(LineColumn, QHeaderView::ResizeToContents);
    list_->setColumnWidth(SectionColumn, 110);

    summary_ = new QLabel(content);
    summary_->setObjectName("ProblemsSummary");
    fixButton_ = new QPushButton(QStringLiteral("&Fix"), content);
    fixButton_->setObjectName("FixButton");
    fixButton_->setEnabled(false);
    refreshButton_ = new QPushButton(QStringLiteral("&Refresh"), content);
    refreshButton_->setObjectName("RefreshButton");
    refreshButton_->setToolTip(QStringLiteral("Check the file again, with Samba's testparm"));
    busy_ = new QProgressBar(content);
    busy_->setObjectName("ProblemsBusy");
    busy_->setRange(0, 0);  // no end to tell: it only moves
    busy_->setTextVisible(false);
    busy_->setMaximumWidth(80);
    busy_->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(summary_, 1);
    buttons->addWidget(busy_);
    buttons->addWidget(fixButton_);
    buttons->addWidget(refreshButton_);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    setWidget(content);

    // triggered comes from the user's own click; the action's check mark also follows the dock
    // when code shows or hides it, and toggled would take that for the user's wish.
    connect(toggleViewAction(), &QAction::triggered, this, [this](bool shown) { userClosed_ = !shown; });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { ShowSelectedSection(); });
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    connect(list_, &QTreeWidget::customContextMenuRequested, this, &ProblemsPanel::ContextMenu);
    connect(fixButton_, &QPushButton::clicked, this, &ProblemsPanel::FixSelected);
    connect(refreshButton_, &QPushButton::clicked, this, &ProblemsPanel::Refresh);
    connect(&scanJob_, &vellicor::BackgroundJob::BusyChanged, this, [this] { ShowBusy(); });
    connect(&checkJob_, &vellicor::BackgroundJob::BusyChanged, this, [this] { ShowBusy(); });
    // Sets the first summary text and turns Fix off; with no findings it cannot open the dock.
    Show({});
}

ProblemsPanel::~ProblemsPanel() = default;

void ProblemsPanel::ShowBusy() { busy_->setVisible(scanJob_.Busy() || checkJob_.Busy()); }

void ProblemsPanel::closeEvent(QCloseEvent* event) {
    // Show reads this flag before it opens the dock by itself; the dock's toggle action clears it
    // again.
    userClosed_ = true;
    QDockWidget::closeEvent(event);
}

void ProblemsPanel::SetChecker(vellicor::ConfigurationChecker Checker) {
    // An empty function must not be wrapped: the lambda below would make checker_ look set, and
    // Refresh would start a check that can only throw std::bad_function_call.
    if (!Checker) {
        checker_ = nullptr;
        return;
    }
    // This kind of checker takes no stop token, so the token is dropped and the checker is not
    // told when its job is cancelled.
    checker_ = [check = std::move(Checker)](const std::string& bytes, const std::string& target, std::stop_token) {
        return check(bytes, target);
    };
}

void ProblemsPanel::SetScanner(Scanner Scan) { scanner_ = std::move(Scan); }

void ProblemsPanel::SetSectionShower(std::function<void(const std::string&)> Shower) {
    showSection_ = std::move(Shower);
}

void ProblemsPanel::SetFixRunner(std::function<void(const Finding&)> Runner) { runFix_ = std::move(Runner); }

void ProblemsPanel::RefreshSoon() {
    // One queued timer serves all calls until it fires: three changes in one event give one
    // refresh. A direct Refresh in between clears the flag, and the timer then does nothing.
    if (refreshQueued_) return;
    refreshQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        if (refreshQueued_) Refresh();
    });
}

void ProblemsPanel::Refresh() {
    refreshQueued_ = false;
    checkNote_.clear();
    scanNote_.clear();
    // A check held for the text before would otherwise be merged with the scan of the new text.
    heldCheck_.reset();
    own_.clear();
    // With an error code, exists() answers false instead of throwing, so a path that cannot be
    // examined counts as nothing to find.
    std::error_code error;
    // A new document's working copy comes into being with its first change: nothing to find before.
    if (document_.WorkFile().empty() || !std::filesystem::exists(document_.WorkFile(), error)) {
        bytes_ = std::make_shared<const std::string>();
        scanJob_.Cancel();
        checkJob_.Cancel();
        // Both flags go down before Show, which would otherwise still say that it is looking for
        // problems.
        scanning_ = false;
        checking_ = false;
        Show({});
        emit FindingsListed();
        return;
    }
    std::string bytes;
    vellicor::RunCommand([&] { bytes = document_.OutputBytes(); });
    bytes_ = std::make_shared<const std::string>(std::move(bytes));
    // The flags are set before Show and before either job starts: Show words the summary from
    // them, and TakeCheck relies on scanning_ to know whether it must hold its answer. Without a
    // checker, checking_ stays false and the scan's answer ends the refresh.
    scanning_ = true;
    checking_ = static_cast<bool>(checker_);
    Show({});  // the findings of the text before are no longer its findings
    StartScan();
    if (checking_) StartCheck();
    else checkJob_.Cancel();  // an answer for the text before must not come
}

std::shared_ptr<const vellicor::ParameterCatalogue> ProblemsPanel::Catalogue() {
    // The catalogue is copied again only when its generation has moved since the last copy. A scan
    // still running keeps the older copy alive through its own shared pointer.
    if (!catalogue_ || catalogueGeneration_ != vellicor::InstalledParametersGeneration()) {
        catalogue_ = std::make_shared<const vellicor::ParameterCatalogue>(vellicor::InstalledParameters());
        catalogueGeneration_ = vellicor::InstalledParametersGeneration();
    }
    return catalogue_;
}

// Our scan of a big file takes a while too.
void ProblemsPanel::StartScan() {
    // The scanner, the bytes and the catalogue are captured as copies or shared pointers before
    // the job starts, so the work itself reads no member of the panel; only the callback for the
    // answer does.
    scanJob_.Start<std::vector<Finding>>(
        [scan = scanner_, bytes = bytes_, catalogue = Catalogue()](std::stop_token) { return scan(*bytes, *catalogue); },
        [this](vellicor::JobAnswer<std::vector<Finding>> answer) { TakeScan(std::move(answer)); });
}

void ProblemsPanel::TakeScan(vellicor::JobAnswer<std::vector<Finding>> answer) {
    scanning_ = false;
    // A failed scan leaves no findings of ours, but testparm's can still be merged in; the note
    // tells this case from a file without problems.
    own_ = answer.Value ? std::move(*answer.Value) : std::vector<Finding>();
    scanNote_ = answer.Error ? "the file could not be scanned for problems: " + answer.ErrorText() : std::string();
    // The check came first, so both sets are listed in one go and FindingsListed is emitted once.
    // When the scan comes first, it is emitted here for our findings and again from ShowMerged.
    if (heldCheck_) {
        const vellicor::ConfigurationCheck check = std::move(*heldCheck_);
        heldCheck_.reset();
        ShowMerged(check);
        return;
    }
    // A copy is shown, because own_ is still needed for the merge when the check answers later.
    Show(own_);
    if (!checking_) bytes_.reset();  // nothing more will read them
    emit FindingsListed();
}

// testparm may take a while; closing the window kills it.
void ProblemsPanel::StartCheck() {
    // The bytes are those the scan reads too, not a second reading of the file, so the merged
    // findings speak of the same text.
    checkJob_.Start<vellicor::ConfigurationCheck>(
        [check = checker_, bytes = bytes_, target = document_.SourceFile()](std::stop_token stop) {
            return check(*bytes, target, stop);
        },
        [this](vellicor::JobAnswer<vellicor::ConfigurationCheck> answer) { TakeCheck(std::move(answer)); });
}

void ProblemsPanel::TakeCheck(vellicor::JobAnswer<vellicor::ConfigurationCheck> answer) {
    vellicor::ConfigurationCheck check;
    if (answer.Value) {
        check = std::move(*answer.Value);
    } else {
        // A check that threw is turned into a skipped one, so it takes the same way through
        // holding and merging, and its reason ends up in the summary.
        check.Skipped = true;
        check.Note = "Samba's testparm could not check the file: " + answer.ErrorText();
    }
    if (scanning_) {
        heldCheck_ = std::move(check);  // shown with our findings, which it is merged with
        return;
    }
    ShowMerged(check);
}

void ProblemsPanel::ShowMerged(const vellicor::ConfigurationCheck& check) {
    // The flag and the note are set before Show, which builds the summary from both.
    checking_ = false;
    checkNote_ = check.Note;
    // The merge gets a view into bytes_, so the bytes may be released only after it. A null
    // pointer gives an empty view.
    Show(vellicor::MergedWithTestparm(own_, check, bytes_ ? std::string_view(*bytes_) : std::string_view()));
    bytes_.reset();  // nothing more will read them
    emit FindingsListed();
}

void ProblemsPanel::Show(std::vector<Finding> findings) {
    // Replaces the findings that the rows point into, so pointers from SelectedFinding are invalid
    // from here on.
    shown_ = std::move(findings);
    list_->clear();
    int errors = 0;
    const QIcon errorIcon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    const QIcon warningIcon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const Finding& found = shown_[i];
        const bool error = found.Severity == FindingSeverity::Error;
        errors += error ? 1 : 0;
        auto* item = new QTreeWidgetItem(list_);
        item->setIcon(SeverityColumn, error ? errorIcon : warningIcon);
        item->setText(SeverityColumn, error ? QStringLiteral("Error") : QStringLiteral("Warning"));
        // A finding without a line number, 0 or less, gets an empty cell.
        item->setText(LineColumn, found.Line > 0 ? QString::number(found.Line) : QString());
        item->setTextAlignment(LineColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(SectionColumn, found.Section.empty() ? QString() : '[' + Local(found.Section) + ']');
        QString message = Local(found.Message);
        // Ours start small, as the command line prints them; a program's name keeps its spelling.
        if (!message.isEmpty() && !message.startsWith(QStringLiteral("testparm:"))) message[0] = message[0].toUpper();
        item->setText(MessageColumn, message);
        item->setToolTip(MessageColumn, message +
                                            (found.Fix.Kind == vellicor::FixKind::None ? QString()
                                                                                       : "\nFix: " + Local(found.Fix.Description)));
        // SelectedFinding reads the index from this same column and role; the cast gives QVariant
        // a type it can hold.
        item->setData(SeverityColumn, FindingRole, static_cast<qulonglong>(i));
    }
    const int warnings = static_cast<int>(shown_.size()) - errors;
    // Picks singular or plural: three findings with one error among them read "1 error, 2
    // warnings", and a lone warning reads "0 errors, 1 warning".
    auto count = [](int n, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(n == 1 ? one : many));
    };
    // While the scan is out this text is replaced, as the empty list proves nothing yet.
    // Afterwards the state of the check is only added, as in "2 errors, 0 warnings - Samba's
    // testparm is checking...".
    QString summary = shown_.empty() ? QStringLiteral("No problems found")
                                     : count(errors, "error", "errors") + ", " + count(warnings, "warning", "warnings");
    if (scanning_) summary = QStringLiteral("Looking for problems...");
    else if (checking_) summary += QStringLiteral(" - Samba's testparm is checking...");
    else if (!checkNote_.empty()) summary += QStringLiteral(" - ") + Local(checkNote_);
    if (!scanNote_.empty()) summary += QStringLiteral(" - ") + Local(scanNote_);
    summary_->setText(summary);
    summary_->setToolTip(summary);
    // The new rows start unselected, so Fix is brought up to date here without relying on a signal
    // from clear().
    SelectionChanged();
    // isHidden() is about the dock itself: one that is off screen only because its parent is not
    // shown does not count.
    if (!shown_.empty() && isHidden() && !userClosed_) {
        show();
        emit ShownForProblems();
    }
}

// The pointer goes into shown_ and lasts until the next Show; a caller that runs other code in
// between must copy what it needs.
const Finding* ProblemsPanel::SelectedFinding() const {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) return nullptr;
    const auto index = selected.front()->data(SeverityColumn, FindingRole).toULongLong();
    return index < shown_.size() ? &shown_[index] : nullptr;
}

void ProblemsPanel::SelectionChanged() {
    const Finding* found = SelectedFinding();
    const bool fixable = found && found->Fix.Kind != vellicor::FixKind::None;
    fixButton_->setEnabled(fixable);
    fixButton_->setToolTip(fixable ? Local(found->Fix.Description) : QStringLiteral("The selected problem has no fix"));
}

void ProblemsPanel::ShowSelectedSection() {
    const Finding* found = SelectedFinding();
    if (!found || found->Section.empty() || !showSection_) return;
    // Copied because the callback may lead to a refresh, which replaces the finding behind the
    // pointer.
    const std::string section = found->Section;
    vellicor::RunCommand([&] { showSection_(section); });
}

void ProblemsPanel::FixSelected() {
    const Finding* selected = SelectedFinding();
    if (!selected || selected->Fix.Kind == vellicor::FixKind::None) return;
    // A copy again, since shown_ may be replaced while the fix runs.
    const Finding found = *selected;
    bool applied = false;
    vellicor::RunCommand([&] {
        runFix_(found);
        // Reached only when runFix_ returns without throwing, so FixApplied is not sent for a fix
        // that failed.
        applied = true;
    });
    // Runs after a failed fix too, so the list comes from the file as it now is. Receivers of
    // FixApplied find this refresh already begun.
    Refresh();
    if (applied) emit FixApplied();
}

void ProblemsPanel::ContextMenu(const QPoint& position) {
    // A click below the last row opens no menu, even when some row is selected.
    if (!list_->itemAt(position)) return;
    const Finding* found = SelectedFinding();
    if (!found) return;
    QMenu menu(this);
    QAction* fix = menu.addAction(found->Fix.Kind == vellicor::FixKind::None ? QStringLiteral("No fix")
                                                                             : Local(found->Fix.Description));
    fix->setEnabled(found->Fix.Kind != vellicor::FixKind::None);
    QAction* show = menu.addAction(QStringLiteral("Go to section"));
    show->setEnabled(!found->Section.empty() && showSection_);
    // The position is in the viewport's coordinates, not the tree's, which also has the header.
    // The menu runs its own event loop, where a job's answer can replace shown_, so found is not
    // used after this; both handlers look the selection up again.
    QAction* chosen = menu.exec(list_->viewport()->mapToGlobal(position));
    // A menu closed without a choice returns null, which matches neither action.
    if (chosen == fix) FixSelected();
    else if (chosen == show) ShowSelectedSection();
}
