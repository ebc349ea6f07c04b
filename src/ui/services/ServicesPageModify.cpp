// Modify: the selected service in the section editor, saved back on OK.
#include <QPersistentModelIndex>

#include "AllParametersView.h"
#include "Document.h"
#include "DocumentEvents.h"
#include "EditHistory.h"
#include "Error.h"
#include "ErrorBox.h"
#include "Model.h"
#include "ServicesPage.h"
#include "SectionEditorDialog.h"
#include "ServiceListModel.h"
#include "TextHelpers.h"

using namespace vellicor;

// Everything after the guard runs inside RunCommand. The service is loaded into the document's
// settings, the editor's pages are filled from them, and on OK the pages are stored back into the
// same settings and saved.
void ServicesPage::ModifyService() {
    // The rename below may remove another row: the item is followed through it.
    const QPersistentModelIndex item = SelectedServiceItem();
    if (!item.isValid() || !hasDocument_() || !SectionEditor) return;
    RunCommand([this, item] {
        const std::string oldName = ServiceName(item);
        // A registry row leaves here, before document_ loads anything: its section is not in the
        // file's working copy.
        if (ServiceListModel::InRegistry(serviceRows->At(item.row()))) return ModifyRegistryShare(item);
        SectionEditor->setWindowTitle(QStringLiteral("Sections Configuration - [") + item.data().toString() + QStringLiteral("]"));
        document_.LoadService(oldName);
        SectionEditor->ShowService(document_.Settings().CurrentService, document_.Settings());
        SectionEditor->ShowAllParameters(document_.WorkFile(), oldName);
        SectionEditor->ShowAccess(document_.SourceFile(), document_.WorkFile(), oldName);
        for (int row = 0; row < serviceRows->rowCount(); ++row) {
            const std::string& caption = serviceRows->At(row).name;
            if (caption != oldName) SectionEditor->AddCopySource(caption);
        }
        if (SectionEditor->exec() != QDialog::Accepted) return;

        // The rename, the section and the parameter rows are recorded together as one edit, titled
        // with the caption from before the rename.
        history_.Record(tr("Edit of [%1]").arg(item.data().toString()), [&] {
            SectionEditor->StoreService(document_.Settings().CurrentService);
            std::string newName = document_.Settings().CurrentService.Name.value_or(oldName);
            if (!SameText(newName, oldName)) {
                bool existed = false;
                // On false the lambda ends here: neither the section nor the parameter rows are
                // saved, and SectionEdited is not raised.
                if (!RenameService(item, existed, newName)) return;
                SetServiceCaption(item, newName);
            } else {
                newName = oldName;  // a change of case alone is not applied
            }
            // The settled name goes back into the settings, so the stored Name agrees with the
            // section saved, also when the editor gave none or only changed its case.
            document_.Settings().CurrentService.Name = newName;
            document_.SaveService(newName);
            if (AllParametersView* table = SectionEditor->AllParametersPage())
                document_.SaveParameterRows(*table->Rows(), newName,
                                            [](const ParameterRow& row) { return SectionEditor->HoldsParameter(row); });
            events_.SectionEdited(newName);
        });
    });
}
