// The main window's problems panel: built as a dock under the pages, refreshed after Open, Save and
// every change of the working copy, and the two things it asks of the window.
#include <algorithm>

#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QListView>
#include <QStackedWidget>
#include <QTabWidget>

#include "Model.h"
#include "ParameterCatalogue.h"
#include "ProblemsPanel.h"
#include "ProfileDocument.h"
#include "Sdimain.h"
#include "ServiceListModel.h"

void TSDIAppForm::BuildProblemsPanel() {
    Problems = new TProblemsPanel(document_, this);
    addDockWidget(Qt::BottomDockWidgetArea, Problems);
    Problems->hide();  // until a file has problems
    // The pages keep their room: the window grows to hold the panel too.
    connect(Problems, &TProblemsPanel::ShownForProblems, this, [this] {
        if (!Problems->isFloating() && !isMaximized() && !isFullScreen())
            resize(width(), std::max(height(), minimumSizeHint().height()));
        // A few rows of findings; the pages keep the rest of the height.
        if (!Problems->isFloating()) resizeDocks({Problems}, {std::max(110, height() / 4)}, Qt::Vertical);
    });
    QAction* toggle = Problems->toggleViewAction();
    toggle->setObjectName("ProblemsItem");
    toggle->setText(QStringLiteral("&Problems"));
    toggle->setStatusTip(QStringLiteral("Show or hide the problems of the configuration file"));
    ViewMenu->addSeparator();
    ViewMenu->addAction(toggle);
    Problems->SetSectionShower([this](const std::string& name) { ShowSection(name); });
    Problems->SetFixRunner([this](const vellicor::Finding& found) { ApplyProblemFix(found); });
    // The service commands change the list and the working copy together.
    auto follow = [this] { Problems->RefreshSoon(); };
    connect(ListItems, &QAbstractItemModel::rowsInserted, Problems, follow);
    connect(ListItems, &QAbstractItemModel::rowsRemoved, Problems, follow);
    connect(ListItems, &QAbstractItemModel::dataChanged, Problems, follow);
    connect(ListItems, &QAbstractItemModel::modelReset, Problems, follow);
    // Text typed in the raw view reaches the working copy as a whole.
    connect(this, &TSDIAppForm::WorkingCopyRewritten, Problems, [this] { Problems->Refresh(); });
}

void TSDIAppForm::RefreshProblems() { Problems->Refresh(); }

void TSDIAppForm::ShowSection(const std::string& Name) {
    if (rawView_) ChangeWindow();
    if (vellicor::IsGlobalSection(Name)) {
        ShowPage(TabSheet1);
        return;
    }
    ShowPage(TabSheet2);
    for (int row = 0; row < ListItems->rowCount(); ++row) {
        if (vellicor::NormalSection(ListItems->At(row).name) != vellicor::NormalSection(Name)) continue;
        const QModelIndex item = ListItems->index(row, 0);
        auto* view = static_cast<QAbstractItemView*>(ListView1->currentWidget());
        view->setCurrentIndex(item);
        view->scrollTo(item);
        view->setFocus();
        return;
    }
}

void TSDIAppForm::ApplyProblemFix(const vellicor::Finding& Found) {
    const bool global = Found.Fix.Kind == vellicor::FixKind::MoveToGlobal || vellicor::IsGlobalSection(Found.Section);
    const vellicor::Finding* fix = &Found;
    std::vector<vellicor::Finding> moved;
    if (global) {
        WriteGlobalPage();
        // What the page wrote may have moved the finding's line.
        moved = vellicor::FindingsOf(document_.OutputBytes(), vellicor::InstalledParameters());
        if (const vellicor::Finding* again = vellicor::FindAgain(moved, Found)) fix = again;
    }
    vellicor::ApplyFindingFix(document_.WorkFile(), *fix);
    document_.SetModified();
    if (global) {
        vellicor::LoadDocumentModel(document_.WorkFile());
        FillGlobalPage();
    }
    FillServiceList();
    UpdateCaption();
}
