#include "Document.h"

#include <cerrno>
#include <filesystem>
#include <unistd.h>

#include "DocumentFiles.h"
#include "Error.h"
#include "FileIo.h"
#include "IoError.h"
#include "Leftovers.h"
#include "Model.h"
#include "ParameterRows.h"
#include "ParmTable.h"
#include "ProfileDocument.h"
#include "ProfileFile.h"
#include "QuotedText.h"
#include "ReadBack.h"
#include "ReadLimit.h"
#include "SambaView.h"
#include "ParameterCatalogue.h"
#include "TextHelpers.h"
#include "WorkingCopy.h"

namespace vellicor {

namespace {

// The server files the log and list views show, as seen from the opened file's place.
struct ServerPaths {
    std::string printcap, userMap, log;
};

ServerPaths ServerPathsOf(const std::string& Source, const GlobalSettings& Globals) {
    return {ServerFilePath(Source, Globals.PrintcapName.value_or("")),
            ServerFilePath(Source, Globals.UsernameMap.value_or("")),
            ServerFilePath(Source, Globals.LogFile.value_or(""))};
}

// "directory" is the other name of "path": of the two, the server applies the last line.
std::string PathIn(const ProfileFile& Profile, const std::string& Section) {
    static const std::vector<std::string> names = {"path", "directory"};
    const int applied = Profile.LastKeyOf(Section, names);
    if (applied < 0) return {};
    return Profile.ReadString(Section, names[static_cast<std::size_t>(applied)], "");
}

// The working copy's file as it stands, kept aside under a second name in its folder: a hard link to
// the same file, which a flush leaves as it was, since it renames a new file over the name. So a
// change is taken back without a copy of the file's bytes in memory; where no link can be made, the
// bytes are kept.
class KeptWorkingCopy {
public:
    explicit KeptWorkingCopy(Document& document) : document_(document), work_(document.WorkFile()) {
        document.Flush();
        if (work_.empty()) return;
        const std::string link = work_ + ".before";
        ::unlink(link.c_str());  // one a killed run left
        slot_ = RemoveOnSignal(link);
        if (::link(work_.c_str(), link.c_str()) == 0) {
            link_ = link;
            return;
        }
        const int error = errno;
        ForgetOnSignal(slot_);
        slot_ = -1;
        bytes_ = error == ENOENT ? std::string() : document.WorkingCopyBytes().value_or(std::string());
    }
    ~KeptWorkingCopy() {
        if (!link_.empty()) ::unlink(link_.c_str());
        ForgetOnSignal(slot_);
    }
    KeptWorkingCopy(const KeptWorkingCopy&) = delete;
    KeptWorkingCopy& operator=(const KeptWorkingCopy&) = delete;

    // The working copy as it was kept; Modified is the caller's to set again.
    void Restore() {
        if (link_.empty()) return document_.ReplaceWorkingCopy(bytes_);
        if (::rename(link_.c_str(), work_.c_str()) != 0)
            throw Error("Unable to write to " + work_ + ": " + IoErrorText(errno));
        link_.clear();
        ProfileFile::ForgetFile(work_);
    }

private:
    Document& document_;
    std::string work_, link_;
    int slot_ = -1;
    std::string bytes_;
};

void LoadDefaultService(DocumentSettings& Settings, const std::string& File) {
    LoadService(Settings, File, "GLOBAL");
    Settings.DefaultService = Settings.CurrentService;
}

} // namespace

void LoadDocumentModel(DocumentSettings& Settings, const std::string& File) {
    const ProfileOperationScope load;
    Settings = NewDocumentSettings();
    LoadGlobals(Settings, File);
    LoadDefaultService(Settings, File);
}

void SaveDocumentGlobals(DocumentSettings& Settings, const std::string& File, bool Flush) {
    Settings.CurrentService = Settings.DefaultService;
    SaveGlobals(Settings, File);
    SaveService(Settings, File, "global");
    if (Flush) ProfileFile(File).UpdateFile();
}

Document::~Document() {
    if (!work_.empty()) DeleteWorkFile(work_);
}

void Document::New() {
    // The old copy goes first, so that a new document takes the first free name again.
    if (!work_.empty()) DeleteWorkFile(work_);
    work_.clear();
    source_.clear();
    untitled_ = false;
    modified_ = false;
    SetDisk(std::nullopt);
    settings_ = NewDocumentSettings();  // the server paths stay: a new document is for the same server
    work_ = FreeWorkFileName("New.cnf");  // should no name be free, there is no document
    source_ = "New.cnf";
    untitled_ = true;
}

Document::ReadPass::ReadPass() : scope_(std::make_unique<ProfileOperationScope>()) {}
Document::ReadPass::~ReadPass() = default;

void Document::Open(const std::string& Path) {
    // Writes still pending in the old copy are part of the document that may have to stay; on disk
    // its copy also keeps the new copy from taking its name. (A copy never written may share it:
    // then it holds nothing to lose, and a failed open removes the new bytes from under it.)
    if (!work_.empty()) ProfileFile(work_).UpdateFile();
    RefuseOversizedFile(Path);
    const std::string work = FreeWorkFileName(Path);
    // The bytes as opened and their fingerprint are taken as the copy reads them: the file is read
    // once, and the three agree even when another program writes it meanwhile. A document that keeps
    // its writes in memory is the run's only reader of its working copy: parsed from the bytes as they
    // are copied, while they go to disk.
    FingerprintBuilder print;
    std::unique_ptr<BytesAside> disk = keepDisk_ ? std::make_unique<BytesAside>(WorkFolder()) : nullptr;
    (keepWrites_ ? CopyUnixToDosParsed : CopyUnixToDos)(Path, work, [&](std::string_view block) {
        print.Add(block);
        if (disk) disk->Add(block);
    });
    try {
        if (disk && !disk->Finish()) {
            // No room for them in the work folder: in memory, when the file still holds what was copied.
            std::optional<std::string> again = ReadFileBytes(Path);
            if (again && FingerprintOf(*again) == print.Result()) disk->KeepInMemory(std::move(*again));
            else disk.reset();
        }
    } catch (...) {
        DeleteWorkFile(work);
        throw;
    }
    SwitchToWorkFile(work, Path);
    source_ = Path;
    untitled_ = false;
    modified_ = false;
    diskPrint_ = print.Result();
    disk_ = std::move(disk);
}

void Document::SetDisk(std::optional<std::string> Bytes) {
    diskPrint_.reset();
    disk_.reset();
    if (!Bytes) return;
    diskPrint_ = FingerprintOf(*Bytes);
    if (!keepDisk_) return;
    disk_ = std::make_unique<BytesAside>(WorkFolder());
    disk_->Add(*Bytes);
    if (!disk_->Finish()) disk_->KeepInMemory(std::move(*Bytes));
}

void Document::SetDiskToOutput(const ContentFingerprint& Print, std::unique_ptr<BytesAside> Aside) {
    diskPrint_ = Print;
    disk_ = std::move(Aside);
    if (disk_ && !disk_->Finish()) disk_->KeepInMemory(OutputBytes());
}

std::optional<std::string> Document::DiskAsOpened() const {
    if (!disk_ || !diskPrint_) return std::nullopt;
    std::optional<std::string> bytes = disk_->Read();
    // Bytes that are no longer those put aside would show a change that never was, or hide one.
    if (bytes && FingerprintOf(*bytes) != *diskPrint_) return std::nullopt;
    return bytes;
}

void Document::LoadSettings(const std::string& Work, const std::string& Source) {
    DocumentSettings loaded;
    LoadDocumentModel(loaded, Work);
    ServerPaths paths = ServerPathsOf(Source, loaded.Globals);
    settings_ = std::move(loaded);
    printcap_ = std::move(paths.printcap);
    userMap_ = std::move(paths.userMap);
    log_ = std::move(paths.log);
}

void Document::SwitchToWorkFile(const std::string& Work, const std::string& Source) {
    try {
        LoadSettings(Work, Source);
    } catch (...) {
        DeleteWorkFile(Work);
        throw;
    }
    if (!work_.empty() && work_ != Work) DeleteWorkFile(work_);
    work_ = Work;
}

void Document::TakeContent(const std::string& Bytes) {
    if (!work_.empty()) ProfileFile(work_).UpdateFile();  // the old copy keeps its name while the new one is made
    const StagingFile staging;
    if (const int error = ReplaceFile(staging.Path(), true, [&](ByteWriter& writer) {
            writer.Write(Bytes);
            return 0;
        }))
        ThrowIoError(error);
    const std::string work = FreeWorkFileName(source_);
    CopyUnixToDos(staging.Path(), work);
    SwitchToWorkFile(work, source_);
    modified_ = true;
}

std::vector<std::string> Document::Sections() const {
    std::vector<std::string> names;
    ProfileFile(work_).ReadSections(names);
    return names;
}

std::string Document::SectionAsSpelt(const std::string& Name) const {
    // Matched as Samba matches section names (blanks folded, its upper case, any spelling of global),
    // by the document's index of them.
    if (std::optional<std::string> spelt = ProfileFile(work_).SpeltSectionName(Name)) return std::move(*spelt);
    RefuseIncludedSection(Name);
    throw Error("section " + QuotedText(Name) + " does not exist in " + source_);
}

std::string Document::PathOf(const std::string& Section) const { return PathIn(ProfileFile(work_), Section); }

std::string Document::CommentOf(const std::string& Section) const {
    return ProfileFile(work_).ReadString(Section, "comment", "");
}

std::vector<std::string> Document::SectionLines(const std::string& Section) const {
    return ProfileFile(work_).ReadSectionLines(Section);
}

std::optional<std::string> Document::ValueOf(const std::string& Section, const std::string& Key) const {
    return ProfileFile(work_).ReadValue(Section, Key);
}

std::vector<ServiceSummary> Document::ServiceSummaries(bool OwnDetails) const {
    const ProfileOperationScope listing;  // one look at the file on disk for the whole list
    const ProfileFile profile(work_);
    // A copy that cannot be read would list no services, as if the file held none.
    if (profile.Unreadable()) throw Error("The working copy " + work_ + " of " + source_ + " cannot be read");
    std::vector<ServiceSummary> summaries;
    std::vector<std::string> names;
    profile.ReadSections(names);
    summaries.reserve(names.size());
    for (std::string& name : names) {
        if (!OwnDetails) {
            summaries.push_back({std::move(name), {}, {}});
            continue;
        }
        std::string path = PathIn(profile, name);
        std::string comment = profile.ReadString(name, "comment", "");
        summaries.push_back({std::move(name), std::move(path), std::move(comment)});
    }
    const SambaViewFile view(work_, InstalledParameters());
    if (view.Reading().IncludedSections.empty()) return summaries;
    const ProfileFile read(view.Path());
    read.ReadSections(names);
    for (std::string& name : names) {
        const auto included = view.IncludedFileOf(name);
        if (!included) continue;
        std::string path = PathIn(read, name);
        std::string comment = read.ReadString(name, "comment", "");
        summaries.push_back({std::move(name), std::move(path), std::move(comment), *included});
    }
    return summaries;
}

void Document::LoadService(const std::string& Section) {
    const ProfileOperationScope load;
    vellicor::LoadService(settings_, work_, Section);
}

void Document::SaveService(const std::string& Section) {
    const ProfileOperationScope save;
    if (!IsGlobalSection(Section)) RefuseIncludedSection(Section);
    const DocumentSettings staged = settings_;
    KeptWorkingCopy before(*this);
    const bool wasModified = modified_;
    modified_ = true;
    const std::vector<std::size_t> changed = vellicor::SaveService(settings_, work_, Section);
    if (IsGlobalSection(Section)) settings_.DefaultService = settings_.CurrentService;
    FlushAfterCommand();
    try {
        CheckValuesReadBack(work_, Section, InstalledParameters(), WrittenFields(changed, settings_.CurrentService));
    } catch (const Error&) {
        before.Restore();
        modified_ = wasModified;
        settings_ = staged;
        throw;
    }
}

void Document::ReloadDefaultService() { LoadDefaultService(settings_, work_); }

void Document::SaveGlobals() {
    modified_ = true;
    SaveDocumentGlobals(settings_, work_, !keepWrites_);
}

void Document::SaveParameterRows(ParameterRows& Rows, const std::string& Section,
                                 const std::function<bool(const ParameterRow&)>& WrittenElsewhere) {
    if (!Rows.Changed()) return;
    if (!IsGlobalSection(Section)) RefuseIncludedSection(Section);
    KeptWorkingCopy before(*this);
    const bool wasModified = modified_;
    modified_ = true;
    Rows.Apply(Section, WrittenElsewhere);
    FlushAfterCommand();
    try {
        CheckValuesReadBack(work_, Section, InstalledParameters(), WrittenRows(Rows, WrittenElsewhere));
    } catch (const Error&) {
        before.Restore();
        modified_ = wasModified;
        throw;
    }
    if (IsGlobalSection(Section)) LoadDocumentModel(settings_, work_);
}

void Document::Flush() {
    if (!work_.empty()) ProfileFile(work_).UpdateFile();
}

void Document::FlushAfterCommand() {
    if (!keepWrites_) Flush();
}

void Document::EnsureWorkFile() {
    ProfileFile work(work_);
    std::error_code error;
    // The bytes a save writes are read from the cache; a file on disk is needed only where there is none.
    if (!keepWrites_ || !std::filesystem::exists(work_, error)) work.UpdateFile();
    // A new document whose every value is a default has written nothing, but a copy needs a file.
    if (!std::filesystem::exists(work_, error)) {
        work.WritePrivateProfileSection("global", {});
        work.UpdateFile();
    }
}

void Document::CopyOut(const std::string& Target) {
    EnsureWorkFile();
    CopyDosToUnix(work_, Target);
    if (Target == source_) {
        modified_ = false;
        SetDisk(ReadFileBytes(Target));
    }
}

void Document::SaveAs(const std::string& Target) {
    CopyOut(Target);
    source_ = Target;
    untitled_ = false;
    modified_ = false;
    SetDisk(ReadFileBytes(Target));
}

} // namespace vellicor
