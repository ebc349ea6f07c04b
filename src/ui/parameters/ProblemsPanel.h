#pragma once
// The "Problems" dock of the main window: every finding of the working copy (ours at once, testparm's
// when its check, run in a thread of its own, comes back), with its severity, line, section and
// message. A double-click shows the section; "Fix" applies the fix a finding offers.
#include <QDockWidget>
#include <functional>
#include <string>
#include <vector>

#include "ConfigurationCheck.h"
#include "ConfigurationFindings.h"
#include "Document.h"

class QLabel;
class QPushButton;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;

class TProblemsPanel : public QDockWidget {
    Q_OBJECT
public:
    TProblemsPanel(vellicor::Document& Doc, QWidget* parent = nullptr);
    ~TProblemsPanel() override;  // waits for a check still running

    // The check run after each refresh; empty: none (our findings only). Samba's testparm unless set.
    void SetChecker(vellicor::ConfigurationChecker Checker);
    // What a double-click does with the finding's section (as the file spells it).
    void SetSectionShower(std::function<void(const std::string& Section)> Shower);
    // What "Fix" does with the finding; the panel refreshes afterwards. ApplyFindingFix on the working
    // copy unless set.
    void SetFixRunner(std::function<void(const vellicor::Finding& Found)> Runner);

    const std::vector<vellicor::Finding>& Findings() const { return shown_; }
    // Whether testparm's check of the latest refresh is still out.
    bool Checking() const { return checking_; }

public slots:
    // Reads the working copy again: our findings at once, testparm's when its check returns. Called
    // after Open, Save and every change of the working copy.
    void Refresh();
    // The same once the current event is handled: many changes in a row refresh once.
    void RefreshSoon();
    // Applies the fix of the selected finding.
    void FixSelected();

signals:
    // A fix changed the working copy.
    void FixApplied();
    // The panel shows itself when problems appear, unless the user closed it; it then asks for room.
    void ShownForProblems();

protected:
    void closeEvent(QCloseEvent* event) override;  // the user's close: the panel stays closed

private:
    void StartCheck();
    void TakeCheck(unsigned generation, const vellicor::ConfigurationCheck& check);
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
    std::string bytes_;         // what the latest refresh read
    std::string checkNote_;     // why testparm did not check it, when it did not
    unsigned generation_ = 0;   // counts refreshes: an older check's answer is dropped
    QThread* thread_ = nullptr; // the check running, if any
    bool checking_ = false;
    bool refreshQueued_ = false;
    bool userClosed_ = false;  // closed by the user: it stays closed until the user opens it
};
