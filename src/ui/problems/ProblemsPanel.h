#pragma once
// The "Problems" dock of the main window: every finding of the working copy (ours when our scan
// comes back, testparm's when its check does; each runs in a thread of its own, so a big file opens
// without waiting for either), with its severity, line, section and message. A double-click shows
// the section; "Fix" applies the fix a finding offers.
#include <QDockWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ConfigurationCheck.h"
#include "ConfigurationFindings.h"
#include "Document.h"
#include "ParameterCatalogue.h"

class QLabel;
class QPushButton;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;

class TProblemsPanel : public QDockWidget {
    Q_OBJECT
public:
    TProblemsPanel(vellicor::Document& Doc, QWidget* parent = nullptr);
    ~TProblemsPanel() override;  // waits for a scan or a check still running

    // The check run after each refresh; empty: none (our findings only). Samba's testparm unless set.
    void SetChecker(vellicor::ConfigurationChecker Checker);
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
    void StartScan();
    void TakeScan(unsigned generation, std::vector<vellicor::Finding> findings, const std::string& failure);
    void StartCheck();
    void TakeCheck(unsigned generation, const vellicor::ConfigurationCheck& check);
    void ShowMerged(const vellicor::ConfigurationCheck& check);
    std::shared_ptr<const vellicor::ParameterCatalogue> Catalogue();
    void Show(std::vector<vellicor::Finding> findings);
    void ShowSelectedSection();
    void SelectionChanged();
    void ContextMenu(const QPoint& position);
    const vellicor::Finding* SelectedFinding() const;

    vellicor::Document& document_;
    vellicor::ConfigurationChecker checker_;
    std::function<void(const std::string&)> showSection_;
    std::function<void(const vellicor::Finding&)> runFix_;
    QTreeWidget* list_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* fixButton_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    std::vector<vellicor::Finding> own_, shown_;
    // What the latest refresh read, shared with the scan and the check reading it.
    std::shared_ptr<const std::string> bytes_ = std::make_shared<const std::string>();
    // A copy of the installed catalogue for the scans, so installing another never changes one running.
    std::shared_ptr<const vellicor::ParameterCatalogue> catalogue_;
    std::uint64_t catalogueGeneration_ = 0;
    std::optional<vellicor::ConfigurationCheck> heldCheck_; // testparm's answer, come before our scan's
    std::string checkNote_;     // why testparm did not check it, when it did not
    std::string scanNote_;      // why our scan found nothing, when it failed
    unsigned generation_ = 0;   // counts refreshes: an older scan's or check's answer is dropped
    QThread* scanThread_ = nullptr;  // our scan running, if any
    QThread* thread_ = nullptr; // the check running, if any
    bool scanning_ = false;
    bool checking_ = false;
    bool refreshQueued_ = false;
    bool userClosed_ = false;  // closed by the user: it stays closed until the user opens it
};
