// A share of Samba's registry in the section editor: read through net conf beside the window, edited
// with the file's rules on a document of its own, and written back through the core's registry write
// (check, lock, numbered backup, net conf). The file and its edit history stay as they were. A registry
// only root may open is reached through the administrator path once the user agrees (RegistryRights).
#include <QPersistentModelIndex>
#include <memory>

#include "AllParametersView.h"
#include "ChangePreview.h"
#include "Document.h"
#include "DocumentEvents.h"
#include "EditHistory.h"
#include "Error.h"
#include "MessageBox.h"
#include "Model.h"
#include "NetConf.h"
#include "ParameterCatalogue.h"
#include "ProfileDocument.h"
#include "RegistryDocument.h"
#include "RegistryMoves.h"
#include "RegistryRights.h"
#include "ReviewDialog.h"
#include "SectionEditorDialog.h"
#include "ServiceListModel.h"
#include "ServiceNames.h"
#include "ServicesPage.h"
#include "TextHelpers.h"
#include "UnifiedDiff.h"
#include "WaitWhileBusy.h"

using namespace vellicor;

namespace {

// For display only: bytes that do not decode in the local encoding would not come back the same,
// so names passed to the registry or the document stay std::string.
QString Shown(const std::string& bytes) { return QString::fromLocal8Bit(bytes); }

// The new errors of a check, one a line, for the question whether to write anyway.
QString NewErrors(const ConfigurationCheck& check) {
    QString text;
    for (const CheckMessage& message : check.Errors)
        if (message.New) text += Shown(message.Text) + QLatin1Char('\n');
    // A failed check may mark no message as new; its note then stands in, so that the question
    // still gives a reason.
    return text.isEmpty() ? Shown(check.Note) : text;
}

} // namespace

// The registry is read inside Run, with the net conf options Run hands to the lambda. The caller
// owns the returned document, which is separate from document_.
std::unique_ptr<RegistryDocument> ServicesPage::ReadRegistry(const std::string& Configuration) {
    return registryRights_->Run<std::unique_ptr<RegistryDocument>>(
        this, tr("Reading Samba's registry..."), Configuration,
        [Configuration](const NetConfOptions& net) { return std::make_unique<RegistryDocument>(Configuration, net); });
}

// Writes Listing when one is given, otherwise the registry document as edited. The outcome is
// returned whatever it is, so a caller with a step that depends on the write must compare it with
// Written first.
RegistryWriteResult ServicesPage::WriteRegistryAsked(RegistryDocument& Registry, const QString& What,
                                                     const std::optional<std::string>& Listing) {
    RegistryWriteOptions options;
    // Holds options by reference, because the same lambda is called a second time after Force has
    // been set.
    const auto write = [&] {
        return registryRights_->Run<RegistryWriteResult>(
            this, tr("Writing Samba's registry..."), Registry.Configuration(),
            [&Registry, &options, &Listing](const NetConfOptions& net) {
                // The net options belong to this run alone, so they go into a copy and the shared
                // options keep only what the user decided.
                RegistryWriteOptions through = options;
                through.Net = net;
                return Listing ? Registry.WriteListing(*Listing, through) : Registry.Write(through);
            });
    };
    RegistryWriteResult result = write();
    // Only a failed check can be overridden, and No is the default. After a No the first result
    // stands, so the caller sees CheckFailed and no second write is tried.
    if (result.Outcome == RegistryWriteOutcome::CheckFailed &&
        MessageBox(tr("Samba's check"),
                   tr("Samba's testparm cannot load %1 with %2:\n%3\nWrite the registry anyway?")
                       .arg(Shown(Registry.Configuration()), What, NewErrors(result.Check)),
                   MsgButtons::YesNoDefaultNo, MsgIcon::Warning) == MsgResult::Yes) {
        options.Force = true;
        result = write();
    }
    // The hint names the backup's path or why there is none. With neither set, kept stays empty
    // and the hint reads "Samba's registry was changed; Undo does not take that back".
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

// Follows the same steps as ModifyService, but on the registry's own document: document_ only
// supplies the path, and no edit is recorded in the history. The edits stay in that document until
// the write at the end.
void ServicesPage::ModifyRegistryShare(const QPersistentModelIndex& Item) {
    const std::string name = ServiceName(Item);
    const std::string configuration = document_.SourceFile();
    std::unique_ptr<RegistryDocument> registry = ReadRegistry(configuration);
    // The row comes from an earlier fill of the list while the registry was read just now, so the
    // share may have gone in between.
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
    // Copy sources are the registry's other shares, not the file's sections; the global section is
    // left out.
    for (const std::string& other : shares.Sections())
        if (!SameText(other, name) && !IsGlobalSection(other)) SectionEditor->AddCopySource(other);
    const int answer = SectionEditor->exec();
    // Cleared before the answer is looked at, so that after Cancel too the note is gone when the
    // same editor next opens on a section of the file.
    SectionEditor->ShowPlaceNote({});
    if (answer != QDialog::Accepted) return;

    SectionEditor->StoreService(shares.Settings().CurrentService);
    std::string newName = shares.Settings().CurrentService.Name.value_or(name);
    if (!SameText(newName, name)) {
        // Checked before the move: a throw here leaves the registry as it was, since only the
        // document read above has been touched. A new name that differs in case alone never gets
        // this far, or the share would be found taken by itself.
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
    // If the user declines after a failed check, the edits are dropped together with the registry
    // document when this method returns.
    WriteRegistryAsked(*registry, tr("the changed [%1]").arg(Shown(newName)));
}

namespace {

// A pane of the review that shows Text unchanged, as a diff's context lines.
std::string Unchanged(const std::string& Text) {
    // Each line gets a leading space and a line feed: "a\nb" becomes " a\n b\n". A line feed at
    // the end adds no empty line, so "a\n" gives just " a\n", and an empty text gives nothing.
    std::string lines;
    std::size_t at = 0;
    while (at < Text.size()) {
        const std::size_t end = Text.find('\n', at);
        lines += " " + Text.substr(at, end == std::string::npos ? std::string::npos : end - at) + "\n";
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

} // namespace

// Only shows the two changes and asks; true means the user accepted. The caller works out all four
// texts beforehand and does the writing afterwards.
bool ServicesPage::ReviewMove(const QString& Caption, const QString& Question, const std::string& FileBefore,
                              const std::string& FileAfter, const std::string& RegistryBefore,
                              const std::string& RegistryAfter, const QString& Accept) {
    // An untitled document can reach this from CopyToFile; MoveToRegistry refuses one before it
    // asks.
    const std::string file = document_.Untitled() ? std::string("new document") : document_.SourceFile();
    const std::string registry = "registry:" + document_.SourceFile();
    std::vector<DiffPane> panes;
    panes.push_back({tr("The file: the working copy now -> after it"),
                     UnifiedDiff(FileBefore, FileAfter, file + " (now)", file + " (after)")});
    // A registry that keeps its share shows it, unchanged.
    panes.push_back({RegistryBefore == RegistryAfter ? tr("Samba's registry: unchanged") : tr("Samba's registry: now -> after it"),
                     RegistryBefore == RegistryAfter
                         ? Unchanged(RegistryBefore)
                         : UnifiedDiff(RegistryBefore, RegistryAfter, registry + " (now)", registry + " (after)")});
    ReviewDialog dialog(this, Caption, Question, panes, Accept);
    return dialog.exec() == QDialog::Accepted;
}

// Works out the file and the registry as they would be, has both reviewed, writes the registry,
// and only then deletes the section from the working copy. Until the user accepts, neither is
// changed.
void ServicesPage::MoveToRegistry() {
    const QPersistentModelIndex item = SelectedServiceItem();
    if (!item.isValid() || !hasDocument_()) return;
    const ServiceListModel::Row& row = serviceRows->At(item.row());
    const std::string name = ServiceName(item);
    // An empty source marks a row whose section stands in this file itself; the move has to delete
    // those lines, so other rows are refused.
    if (!row.source.isEmpty())
        throw Error("[" + name + "] is not a share of this file: only a share the file holds moves to the registry");
    if (document_.Untitled()) throw Error("Save the new file first: its registry is the one its state folder holds");
    const RegistryShare share = ShareOfSection(document_, name, document_.SourceFile());
    const std::string configuration = document_.SourceFile();
    std::unique_ptr<RegistryDocument> registry = ReadRegistry(configuration);
    // This listing is what gets written after the review. It is made before the question, so a
    // failure to make it comes while nothing has changed.
    const std::string listingAfter = ListingWithShare(registry->Opened(), share, "registry:" + configuration);
    const std::string fileBefore = document_.OutputBytes();
    // The deletion is tried on a document made from these bytes, so document_ keeps the section
    // while the user decides. SectionAsSpelt looks the name up in that document.
    const std::string fileAfter =
        BytesAfterChange(fileBefore, [&](Document& copy) { copy.DeleteService(copy.SectionAsSpelt(name)); });
    const std::string shareText = ShareText(share);
    if (!ReviewMove(tr("Move to the registry"),
                    tr("Move [%1] into Samba's registry?\n\nThe registry gets it now, with every value its lines give; "
                       "the file loses its lines when you save it. Edit > Undo puts the lines back in the file but "
                       "does not take the share out of the registry.")
                        .arg(Shown(name)),
                    fileBefore, fileAfter, registry->Listing(), registry->Listing() + "\n" + shareText,
                    tr("Move to the registry")))
        return;
    // The registry first: a refusal there leaves the file as it was.
    if (WriteRegistryAsked(*registry, tr("[%1] in the registry").arg(Shown(name)), listingAfter).Outcome !=
        RegistryWriteOutcome::Written)
        return;
    // By now the registry holds the share. If the deletion throws, the share is taken out of the
    // registry again, so that it does not stay in both places, and the text that step returns is
    // added to the first error.
    try {
        history_.Record(tr("Move of [%1] to the registry").arg(Shown(name)),
                        [&] { events_.DeleteService(document_.SectionAsSpelt(name)); });
    } catch (const std::exception& error) {
        const std::string failed = error.what();
        throw Error(failed + registryRights_->Run<std::string>(
                                 this, tr("Taking [%1] out of the registry again...").arg(Shown(name)), configuration,
                                 [&share, configuration](const NetConfOptions& net) {
                                     return TakeBackMovedShare(NetConf(configuration, net), share.Name);
                                 }));
    }
}

// Reads the registry's listing afresh, picks the share out of it and adds it to the working copy.
// The registry is only read, so no registry write or backup is involved.
void ServicesPage::CopyToFile() {
    const QPersistentModelIndex item = SelectedServiceItem();
    if (!item.isValid() || !hasDocument_()) return;
    const std::string name = ServiceName(item);
    if (!ServiceListModel::InRegistry(serviceRows->At(item.row())))
        throw Error("[" + name + "] is a section of the file already: only a share of Samba's registry is copied to it");
    const std::string configuration = document_.SourceFile();
    const std::string listing = registryRights_->Run<std::string>(
        this, tr("Reading Samba's registry..."), configuration,
        [configuration](const NetConfOptions& net) { return NetConf(configuration, net).List(); });
    const RegistryShare share = ShareOfListing(listing, name, "registry:" + configuration);
    const std::string fileBefore = document_.OutputBytes();
    // The same lambda makes the preview and the real change, so the reviewed section and the one
    // added come from the same share and the same steps.
    const auto copy = [&](Document& into) { AddShareToDocument(into, share, InstalledParameters(), configuration); };
    const std::string fileAfter = BytesAfterChange(fileBefore, copy);
    // The share's text is passed as both before and after, which makes ReviewMove title the
    // registry pane as unchanged and show the text as plain context lines.
    if (!ReviewMove(tr("Copy to the file"),
                    tr("Copy [%1] from Samba's registry into the file?\n\nThe file gets it as a new section at its end "
                       "when you save it; the registry keeps it as it is.")
                        .arg(Shown(name)),
                    fileBefore, fileAfter, ShareText(share), ShareText(share), tr("Copy to the file")))
        return;
    // This changes the working copy only; the file on disk gets the section at the next save.
    history_.Record(tr("Copy of [%1] from the registry").arg(Shown(name)), [&] { copy(document_); });
    events_.Reset();
}
