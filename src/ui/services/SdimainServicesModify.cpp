// Modify: the selected service in the section editor, saved back on OK.
#include <QPersistentModelIndex>

#include "AllParametersView.h"
#include "EditHistory.h"
#include "ErrorBox.h"
#include "ModalResult.h"
#include "Model.h"
#include "Sdimain.h"
#include "Section.h"
#include "ServiceListModel.h"
#include "TextHelpers.h"

using namespace vellicor;

void TSDIAppForm::ListView1DblClick() {
    // The rename below may remove another row: the item is followed through it.
    const QPersistentModelIndex item = SelectedServiceItem();
    if (!item.isValid() || !DocumentPresent || !SectionForm) return;
    RunCommand([this, item] {
        const std::string oldName = ServiceName(item);
        SectionForm->setWindowTitle(QStringLiteral("Sections Configuration - [") + item.data().toString() + QStringLiteral("]"));
        document_.LoadService(oldName);
        SectionForm->ShowService(CurrentService);
        SectionForm->ShowAllParameters(document_.WorkFile(), oldName);
        for (int row = 0; row < ListItems->rowCount(); ++row) {
            const std::string& caption = ListItems->At(row).name;
            // The other services are offered as sources to copy from; the edited one would only
            // copy onto itself.
            if (caption != oldName) SectionForm->AddCopySource(caption);
        }
        // Any result but OK leaves before History is involved, so a cancelled edit records
        // nothing.
        if (SectionForm->exec() != mrOk) return;

        History->Record(tr("Edit of [%1]").arg(item.data().toString()), [&] {
            SectionForm->StoreService(CurrentService);
            // Without a name in the record the service keeps its old one.
            std::string newName = CurrentService.Name.value_or(oldName);
            if (!SameText(newName, oldName)) {
                bool existed = false;
                // The rename comes before the save, which writes under the new name. If it is
                // refused, neither the record nor the table's rows are saved.
                if (!RenameService(item, existed, newName)) return;
                SetServiceCaption(item, newName);
            } else {
                newName = oldName;  // a change of case alone is not applied
            }
            // The record gets the name that was really applied, so a change of case alone does not
            // reach the section through it.
            CurrentService.Name = newName;
            document_.SaveService(newName);
            // The table's rows follow the record; HoldsParameter tells which of them a control on
            // another tab already stands for.
            if (AllParametersView* table = SectionForm->AllParametersPage())
                document_.SaveParameterRows(*table->Rows(), newName,
                                            [](const ParameterRow& row) { return SectionForm->HoldsParameter(row); });
            FillServiceList();
        });
    });
}
