// Modify: the selected service in the section editor, saved back on OK.
#include <QStandardItemModel>

#include "AllParametersView.h"
#include "ErrorBox.h"
#include "ModalResult.h"
#include "Model.h"
#include "Sdimain.h"
#include "Section.h"
#include "TextHelpers.h"

using namespace vellicor;

void TSDIAppForm::ListView1DblClick() {
    QStandardItem* item = SelectedServiceItem();
    if (!item || !DocumentPresent || !SectionForm) return;
    RunCommand([this, item] {
        const std::string oldName = ServiceName(item);
        SectionForm->setWindowTitle(QStringLiteral("Sections Configuration - [") + item->text() + QStringLiteral("]"));
        document_.LoadService(oldName);
        SectionForm->ShowService(CurrentService);
        SectionForm->ShowAllParameters(document_.WorkFile(), oldName);
        for (int row = 0; row < ListItems->rowCount(); ++row) {
            const std::string caption = ServiceName(ListItems->item(row, 0));
            if (caption != oldName) SectionForm->AddCopySource(caption);
        }
        if (SectionForm->exec() != mrOk) return;

        SectionForm->StoreService(CurrentService);
        std::string newName = CurrentService.Name.value_or(oldName);
        if (!SameText(newName, oldName)) {
            bool existed = false;
            if (!RenameService(item, existed, newName)) return;
            SetServiceCaption(item, newName);
        } else {
            newName = oldName;  // a change of case alone is not applied
        }
        CurrentService.Name = newName;
        document_.SaveService(newName);
        if (AllParametersView* table = SectionForm->AllParametersPage())
            document_.SaveParameterRows(*table->Rows(), newName,
                                        [](const ParameterRow& row) { return SectionForm->HoldsParameter(row); });
        FillServiceList();
    });
}
