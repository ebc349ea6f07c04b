// The document lifecycle of the main window: New, Open, Save, Save as and closing.
#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include "FileDialogs.h"
#include "Sdimain.h"
#include "WorkingCopy.h"

void TSDIAppForm::EnableSaveControls() {
    SaveBtn->setEnabled(true);
    SaveItem->setEnabled(true);
    Saveas->setEnabled(true);
}

void TSDIAppForm::ShowPage(QWidget* page) {
    programChangesPage_ = true;
    PageControl1->setCurrentWidget(page);
    programChangesPage_ = false;
}

void TSDIAppForm::NewItemClick() {
    if (DocumentPresent) ClearServiceList();
    ClearGlobalPage();
    EnableSaveControls();
    DocumentPresent = true;
    document_.New();
    programChangesPage_ = true;
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet5), false);
    programChangesPage_ = false;
    ShowPage(TabSheet1);
}

void TSDIAppForm::OpenItemClick() {
    const auto chosen = vellicor::RunFileDialog(this, vellicor::FileDialogKind::Open, tr("Open"));
    if (!chosen) return;
    EnableSaveControls();
    ShowHint(QStringLiteral("Loading Config...please wait..."));
    QCoreApplication::processEvents();
    // On an error the document, the page and the list still show the previous file.
    document_.Open(chosen->toLocal8Bit().toStdString());
    DocumentPresent = true;
    FillGlobalPage();
    FillServiceList();
    LoadLogView();
    ShowHint(QString::fromLocal8Bit(document_.SourceFile()) + " loaded.");
    QCoreApplication::processEvents();
}

void TSDIAppForm::SaveItemClick() {
    if (DocumentUntitled()) {
        SaveasClick();
        return;
    }
    WriteGlobalPage();
    document_.CopyOut(document_.SourceFile());
}

void TSDIAppForm::SaveasClick() {
    const auto chosen = vellicor::RunFileDialog(this, vellicor::FileDialogKind::Save, tr("Save as"));
    if (!chosen) return;
    WriteGlobalPage();
    document_.SaveAs(chosen->toLocal8Bit().toStdString());
}

bool TSDIAppForm::FormCloseQuery() {
    vellicor::DeleteWorkFile(document_.WorkFile());
    return true;
}
