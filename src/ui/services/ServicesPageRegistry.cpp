// A share of Samba's registry in the section editor: read through net conf beside the window, edited
// with the file's rules on a document of its own, and written back through the core's registry write
// (check, lock, numbered backup, net conf). The file and its edit history stay as they were.
#include <QPersistentModelIndex>
#include <memory>

#include "AllParametersView.h"
#include "Document.h"
#include "ErrorBox.h"
#include "MessageBox.h"
#include "Model.h"
#include "ProfileDocument.h"
#include "RegistryDocument.h"
#include "SectionEditorDialog.h"
#include "ServiceListModel.h"
#include "ServiceNames.h"
#include "ServicesPage.h"
#include "TextHelpers.h"
#include "WaitWhileBusy.h"

using namespace vellicor;

namespace {

QString Shown(const std::string& bytes) { return QString::fromLocal8Bit(bytes); }

// The new errors of a check, one a line, for the question whether to write anyway.
QString NewErrors(const ConfigurationCheck& check) {
    QString text;
    for (const CheckMessage& message : check.Errors)
        if (message.New) text += Shown(message.Text) + QLatin1Char('\n');
    return text.isEmpty() ? Shown(check.Note) : text;
}

} // namespace

RegistryWriteResult ServicesPage::WriteRegistryAsked(RegistryDocument& Registry, const QString& What) {
    RegistryWriteOptions options;
    const auto write = [&] {
        return WaitWhileBusy<RegistryWriteResult>(this, tr("Writing Samba's registry..."),
                                                  [&Registry, &options] { return Registry.Write(options); });
    };
    RegistryWriteResult result = write();
    if (result.Outcome == RegistryWriteOutcome::CheckFailed &&
        MessageBox(tr("Samba's check"),
                   tr("Samba's testparm cannot load %1 with %2:\n%3\nWrite the registry anyway?")
                       .arg(Shown(Registry.Configuration()), What, NewErrors(result.Check)),
                   MsgButtons::YesNoDefaultNo, MsgIcon::Warning) == MsgResult::Yes) {
        options.Force = true;
        result = write();
    }
    if (result.Outcome == RegistryWriteOutcome::Written) {
        QString kept;
        if (!result.Backup.Failure.empty())
            kept = tr(" (no backup of the registry was kept: %1)").arg(Shown(result.Backup.Failure));
        else if (!result.Backup.Path.empty())
            kept = tr(" (the registry before it is kept as %1)").arg(Shown(result.Backup.Path));
        emit hintChanged(tr("Samba's registry was changed%1; Undo does not take that back").arg(kept));
        FillServiceList();  // the registry's rows are read again
    }
    return result;
}

void ServicesPage::ModifyRegistryShare(const QPersistentModelIndex& Item) {
    const std::string name = ServiceName(Item);
    const std::string configuration = document_.SourceFile();
    std::unique_ptr<RegistryDocument> registry = WaitWhileBusy<std::unique_ptr<RegistryDocument>>(
        this, tr("Reading Samba's registry..."),
        [configuration] { return std::make_unique<RegistryDocument>(configuration); });
    if (!registry->HasShare(name))
        throw Error("[" + name + "] is no longer in Samba's registry of " + configuration);
    Document& shares = registry->Doc();
    SectionEditor->setWindowTitle(QStringLiteral("Sections Configuration - [") + Shown(name) + QStringLiteral("]"));
    SectionEditor->ShowPlaceNote(
        tr("[%1] lives in Samba's registry, not in the file: OK writes it there at once, checked by Samba, with a "
           "numbered backup of the registry. Edit > Undo does not take that back.")
            .arg(Shown(name)));
    shares.LoadService(name);
    SectionEditor->ShowService(shares.Settings().CurrentService, shares.Settings());
    SectionEditor->ShowAllParameters(shares.WorkFile(), name);
    SectionEditor->ShowAccess(configuration, shares.WorkFile(), name);
    for (const std::string& other : shares.Sections())
        if (!SameText(other, name) && !IsGlobalSection(other)) SectionEditor->AddCopySource(other);
    const int answer = SectionEditor->exec();
    SectionEditor->ShowPlaceNote({});
    if (answer != QDialog::Accepted) return;

    SectionEditor->StoreService(shares.Settings().CurrentService);
    std::string newName = shares.Settings().CurrentService.Name.value_or(name);
    if (!SameText(newName, name)) {
        if (!IsUsableServiceName(newName) || shares.HasSection(newName))
            throw Error("[" + newName + "] cannot be the share's new name: it is taken or not a name Samba reads");
        shares.MoveService(name, newName, false);
    } else {
        newName = name;  // a change of case alone is not applied
    }
    shares.Settings().CurrentService.Name = newName;
    shares.SaveService(newName);
    if (AllParametersView* table = SectionEditor->AllParametersPage())
        shares.SaveParameterRows(*table->Rows(), newName,
                                 [](const ParameterRow& row) { return SectionEditor->HoldsParameter(row); });
    WriteRegistryAsked(*registry, tr("the changed [%1]").arg(Shown(newName)));
}
