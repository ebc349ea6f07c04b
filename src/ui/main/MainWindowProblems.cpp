// The main window's problems panel: built as a dock under the pages, refreshed after Open, Save and
// every change of the working copy, and the two things it asks of the window.
#include <algorithm>

#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QListView>
#include <QStackedWidget>
#include <QTabWidget>

#include "FindingFixPreview.h"
#include "EditHistory.h"
#include "Model.h"
#include "ParameterCatalogue.h"
#include "ProblemsPanel.h"
#include "ProfileDocument.h"
#include "ReviewDialog.h"
#include "MainWindow.h"
#include "ServiceListModel.h"
#include "DocumentEvents.h"
#include "ServicesPage.h"
#include "UnifiedDiff.h"
#include "WindowFit.h"

void MainWindow::BuildProblemsPanel() {
    Problems = new ProblemsPanel(document_, this);
    addDockWidget(Qt::BottomDockWidgetArea, Problems);
    Problems->hide();  // until a file has problems
    // The pages keep their room: the window grows to hold the panel too.
    connect(Problems, &ProblemsPanel::ShownForProblems, this, [this] {
        if (Problems->isFloating()) return;
        // A few rows of findings, below the pages; the window grows by as much as its screen lets it.
        const int rows = std::max(Problems->minimumSizeHint().height(), height() / 4);
        if (!isMaximized() && !isFullScreen()) ResizeWithinScreen(this, QSize(width(), height() + rows));
        resizeDocks({Problems}, {rows}, Qt::Vertical);
    });
    QAction* toggle = Problems->toggleViewAction();
    toggle->setObjectName("ProblemsItem");
    toggle->setText(QStringLiteral("&Problems"));
    toggle->setStatusTip(QStringLiteral("Show or hide the problems of the configuration file"));
    viewMenu->addSeparator();
    viewMenu->addAction(toggle);
    Problems->SetSectionShower([this](const std::string& name) { ShowSection(name); });
    Problems->SetFixRunner([this](const vellicor::Finding& found) { ApplyProblemFix(found); });
    // The service commands change the list and the working copy together.
    auto follow = [this] { Problems->RefreshSoon(); };
    const ServiceListModel* rows = servicesPage->Rows();
    connect(rows, &QAbstractItemModel::rowsInserted, Problems, follow);
    connect(rows, &QAbstractItemModel::rowsRemoved, Problems, follow);
    connect(rows, &QAbstractItemModel::dataChanged, Problems, follow);
    connect(rows, &QAbstractItemModel::modelReset, Problems, follow);
    // Text typed in the raw view reaches the working copy as a whole.
    connect(this, &MainWindow::WorkingCopyRewritten, Problems, [this] { Problems->Refresh(); });
}

void MainWindow::RefreshProblems() { Problems->Refresh(); }

void MainWindow::ShowSection(const std::string& Name) {
    if (rawView_) SwitchView();
    if (vellicor::IsGlobalSection(Name)) {
        ShowPage(globalTab);
        return;
    }
    ShowPage(servicesTab);
    servicesPage->SelectSection(Name);
}

namespace {

QString Local(const std::string& text) { return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

bool MainWindow::MayMoveToGlobal(const vellicor::Finding& Found) {
    const std::string before = document_.OutputBytes();
    const std::string after = vellicor::BytesAfterFix(before, Found);
    const std::string name = DocumentUntitled() ? std::string("new document") : document_.SourceFile();
    const QString line = Local(Found.Key + " = " + Found.Value);
    const QString section = QStringLiteral("[%1]").arg(Local(Found.Section));
    const QString question =
        QStringLiteral("Move \"%1\" from %2 to [global]?\n\nIn %2 Samba ignores it. In [global] it is a setting "
                       "of the whole server: it changes what every share gets, not only %2.")
            .arg(line, section);
    ReviewDialog dialog(this, QStringLiteral("Move to [global]"), question,
                        {{QStringLiteral("The working copy now -> after the move"),
                          vellicor::UnifiedDiff(before, after, name + " (now)", name + " (after the move)")}},
                        QStringLiteral("Move to [global]"));
    return dialog.exec() == QDialog::Accepted;
}

void MainWindow::ApplyProblemFix(const vellicor::Finding& Found) {
    const bool global = Found.Fix.Kind == vellicor::FixKind::MoveToGlobal || vellicor::IsGlobalSection(Found.Section);
    const vellicor::Finding* fix = &Found;
    std::vector<vellicor::Finding> moved;
    if (global) {
        if (document_.Modified()) WriteGlobalPage();  // a page the user did not touch has nothing to write
        // What the page wrote may have moved the finding's line.
        moved = vellicor::FindingsOf(document_.OutputBytes(), vellicor::InstalledParameters());
        if (const vellicor::Finding* again = vellicor::FindAgain(moved, Found)) fix = again;
    }
    if (fix->Fix.Kind == vellicor::FixKind::MoveToGlobal && !MayMoveToGlobal(*fix)) return;
    History->Record(tr("Fix in [%1]: %2").arg(QString::fromLocal8Bit(fix->Section), QString::fromLocal8Bit(fix->Fix.Description)),
                    [&] { vellicor::ApplyFindingFix(document_.WorkFile(), *fix); });
    if (global) {
        vellicor::LoadDocumentModel(document_.Settings(), document_.WorkFile());
        FillGlobalPage();
    }
    documentEvents->Reset();
    UpdateCaption();
}
