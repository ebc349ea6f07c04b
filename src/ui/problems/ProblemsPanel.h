#pragma once
// The "Problems" dock of the main window: every finding of the working copy (ours when our scan
// comes back, testparm's when its check does; each is a background job, so a big file opens without
// waiting for either), with its severity, line, section and message. A double-click shows the
// section; "Fix" applies the fix a finding offers.
#include <QDockWidget>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "BackgroundJob.h"
#include "ConfigurationCheck.h"
#include "ConfigurationFindings.h"
#include "Document.h"
#include "ParameterCatalogue.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class ProblemsPanel : public QDockWidget {
    Q_OBJECT
public:
    ProblemsPanel(vellicor::Document& Doc, QWidget* parent = nullptr);
    ~ProblemsPanel() override;  // stops a check still running (testparm is killed) and waits for a scan

    // The check run after each refresh; empty: none (our findings only). Samba's testparm unless set.
    void SetChecker(vellicor::ConfigurationChecker Checker);
    // Our own scan of the bytes; FindingsOf unless set. What it throws is shown as the panel's note.
    using Scanner =
        std::function<std::vector<vellicor::Finding>(const std::string& Bytes, const vellicor::ParameterCatalogue&)>;
    void SetScanner(Scanner Scan);
    // What a double-click does with the finding's section (as the file spells it).
    void SetSectionShower(std::function<void(const std::string& Section)> Shower);
    // What "Fix" does with the finding; the panel refreshes afterwards. ApplyFindingFix on the working
    // copy unless set.
    void SetFixRunner(std::function<void(const vellicor::Finding& Found)> Runner);

    // What the list shows: the findings of the latest refresh, or none while our scan of it is out.
    const std::vector<vellicor::Finding>& Findings() const { return shown_; }
    // Whether our own scan of the latest refresh is still out.
    bool Scanning() const { return scanning_; }
    // Whether testparm's check of the latest refresh is still out (or waits for our scan to be shown
    // with it).
    bool Checking() const { return checking_; }

public slots:
    // Reads the working copy again and lists its findings as the scan and the check return; until
    // then the list is empty, never the findings of text that has changed since. Called after Open,
    // Save and every change of the working copy.
    void Refresh();
    // The same once the current event is handled: many changes in a row refresh once.
    void RefreshSoon();
    // Applies the fix of the selected finding.
    void FixSelected();

signals:
    // The findings of the latest refresh are listed: ours, and again with testparm's.
    void FindingsListed();
    // A fix changed the working copy.
    void FixApplied();
    // The panel shows itself when problems appear, unless the user closed it; it then asks for room.
    void ShownForProblems();

protected:
    void closeEvent(QCloseEvent* event) override;  // the user's close: the panel stays closed

private:
    using StoppableChecker = std::function<vellicor::ConfigurationCheck(const std::string& Bytes, const std::string& Target,
                                                                        std::stop_token Stop)>;
    void StartScan();
    void TakeScan(vellicor::JobAnswer<std::vector<vellicor::Finding>> answer);
    void StartCheck();
    void TakeCheck(vellicor::JobAnswer<vellicor::ConfigurationCheck> answer);
    void ShowBusy();
    void ShowMerged(const vellicor::ConfigurationCheck& check);
    std::shared_ptr<const vellicor::ParameterCatalogue> Catalogue();
    void Show(std::vector<vellicor::Finding> findings);
    void ShowSelectedSection();
    void SelectionChanged();
    void ContextMenu(const QPoint& position);
    const vellicor::Finding* SelectedFinding() const;

    vellicor::Document& document_;
    StoppableChecker checker_;
    Scanner scanner_;
    std::function<void(const std::string&)> showSection_;
    std::function<void(const vellicor::Finding&)> runFix_;
    QTreeWidget* list_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* fixButton_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    QProgressBar* busy_ = nullptr;  // moves while the scan or the check is out
    std::vector<vellicor::Finding> own_, shown_;
    // What the latest refresh read, shared with the scan and the check reading it; let go once both
    // have answered and their findings are listed, for a big file would be held twice.
    std::shared_ptr<const std::string> bytes_ = std::make_shared<const std::string>();
    // A copy of the installed catalogue for the scans, so installing another never changes one running.
    std::shared_ptr<const vellicor::ParameterCatalogue> catalogue_;
    std::uint64_t catalogueGeneration_ = 0;
    std::optional<vellicor::ConfigurationCheck> heldCheck_; // testparm's answer, come before our scan's
    std::string checkNote_;     // why testparm did not check it, when it did not
    std::string scanNote_;      // why our scan found nothing, when it failed
    bool scanning_ = false;
    bool checking_ = false;
    bool refreshQueued_ = false;
    bool userClosed_ = false;  // closed by the user: it stays closed until the user opens it
    // Last, so that they end (stopping their runs) before what their answers would touch.
    vellicor::BackgroundJob scanJob_;
    vellicor::BackgroundJob checkJob_;
};
