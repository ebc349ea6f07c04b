#include "Document.h"

#include <array>
#include <filesystem>

#include "DocumentFiles.h"
#include "Error.h"
#include "FileIo.h"
#include "IoError.h"
#include "Model.h"
#include "ParameterRows.h"
#include "ParmTable.h"
#include "ProfileCache.h"
#include "ProfileFile.h"
#include "QuotedText.h"
#include "ReadLimit.h"
#include "SambaView.h"
#include "ParameterCatalogue.h"
#include "TextHelpers.h"
#include "WorkingCopy.h"

namespace vellicor {

namespace {

// Everything a load changes in the model, taken whole so that an open that fails can put it back.
struct ModelState {
    TGlobalSettings globals = Globals;
    TServiceRecord current = CurrentService;
    TServiceRecord defaults = DefaultService;
    std::array<uint8_t, GlobalRowCount> globalsFound = GlobalsFound;
    std::array<uint8_t, LocalRowCount> globalSectionFound = GlobalSectionFound;
    std::array<TParmEntry, ParmCount> table = ParmTable;

    void Restore() const {
        Globals = globals;
        CurrentService = current;
        DefaultService = defaults;
        GlobalsFound = globalsFound;
        GlobalSectionFound = globalSectionFound;
        ParmTable = table;
    }
};

// The server files the log and list views show, as seen from the opened file's place.
struct ServerPaths {
    std::string printcap, userMap, log;
};

ServerPaths ServerPathsOf(const std::string& Source) {
    return {ServerFilePath(Source, Globals.PrintcapName.value_or("")),
            ServerFilePath(Source, Globals.UsernameMap.value_or("")),
            ServerFilePath(Source, Globals.LogFile.value_or(""))};
}

// "directory" is the other name of "path": of the two, the server applies the last line.
std::string PathIn(const ProfileDocument& Profile, const std::string& Section) {
    static const std::vector<std::string> names = {"path", "directory"};
    const int applied = Profile.LastKeyOf(Section, names);
    if (applied < 0) return {};
    const std::string* path = Profile.FindValue(Section, names[static_cast<std::size_t>(applied)]);
    return path ? *path : std::string();
}

void LoadDefaultService(const std::string& File) {
    LoadService(File, "GLOBAL");
    DefaultService = CurrentService;
}

} // namespace

void LoadDocumentModel(const std::string& File) {
    const ProfileOperationScope load;
    ResetModel();
    LoadGlobals(File);
    LoadDefaultService(File);
}

void SaveDocumentGlobals(const std::string& File) {
    CurrentService = DefaultService;
    SaveGlobals(File);
    SaveService(File, "global");
    ProfileFile(File).UpdateFile();
}

Document::~Document() {
    if (work_.empty()) return;
    DeleteWorkFile(work_);
    if (vellicor::WorkFile == work_) {
        vellicor::WorkFile.clear();
        vellicor::SourceFile.clear();
    }
}

void Document::Publish() const {
    vellicor::SourceFile = source_;
    vellicor::WorkFile = work_;
}

void Document::New() {
    // The old copy goes first, so that a new document takes the first free name again.
    if (!work_.empty()) DeleteWorkFile(work_);
    work_.clear();
    source_.clear();
    untitled_ = false;
    modified_ = false;
    disk_.reset();
    Publish();  // no document, should no name be free
    work_ = FreeWorkFileName("New.cnf");
    source_ = "New.cnf";
    untitled_ = true;
    ResetModel();
    Publish();
}

void Document::Open(const std::string& Path) {
    // Writes still pending in the old copy are part of the document that may have to stay; on disk
    // its copy also keeps the new copy from taking its name. (A copy never written may share it:
    // then it holds nothing to lose, and a failed open removes the new bytes from under it.)
    if (!work_.empty()) ProfileFile(work_).UpdateFile();
    RefuseOversizedFile(Path);
    const std::string work = FreeWorkFileName(Path);
    CopyUnixToDos(Path, work);
    std::optional<std::string> disk;
    try {
        disk = ReadFileBytes(Path);
    } catch (...) {
        DeleteWorkFile(work);
        throw;
    }
    SwitchToWorkFile(work, Path);
    source_ = Path;
    untitled_ = false;
    modified_ = false;
    disk_ = std::move(disk);
    Publish();
}

void Document::SwitchToWorkFile(const std::string& Work, const std::string& Source) {
    const ModelState previous;
    ServerPaths paths;
    try {
        LoadDocumentModel(Work);
        paths = ServerPathsOf(Source);
    } catch (...) {
        previous.Restore();
        DeleteWorkFile(Work);
        throw;
    }
    if (!work_.empty() && work_ != Work) DeleteWorkFile(work_);
    work_ = Work;
    ServerPrintcapFile = paths.printcap;
    ServerUserMapFile = paths.userMap;
    ServerLogFile = paths.log;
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
    Publish();
}

std::vector<std::string> Document::Sections() const {
    std::vector<std::string> names;
    ProfileFile(work_).ReadSections(names);
    return names;
}

std::string Document::SectionAsSpelt(const std::string& Name) const {
    // Matched as Samba matches section names: blanks folded, its upper case, any spelling of global.
    const std::string wanted = NormalSection(Name);
    for (const std::string& name : Sections())
        if (NormalSection(name) == wanted) return name;
    RefuseIncludedSection(Name);
    throw Error("section " + QuotedText(Name) + " does not exist in " + source_);
}

std::string Document::PathOf(const std::string& Section) const { return PathIn(CachedFileForReading(work_).document, Section); }

std::vector<ServiceSummary> Document::ServiceSummaries() const {
    const ProfileOperationScope listing;  // one look at the file on disk for the whole list
    const CachedProfile& cached = CachedFileForReading(work_);
    // A copy that cannot be read would list no services, as if the file held none.
    if (cached.unreadable) throw Error("The working copy " + work_ + " of " + source_ + " cannot be read");
    const ProfileDocument& profile = cached.document;
    std::vector<ServiceSummary> summaries;
    std::vector<std::string> names = profile.SectionNames();
    summaries.reserve(names.size());
    for (std::string& name : names) {
        std::string path = PathIn(profile, name);
        const std::string* comment = profile.FindValue(name, "comment");
        summaries.push_back({std::move(name), std::move(path), comment ? *comment : std::string()});
    }
    const SambaViewFile view(work_, InstalledParameters());
    if (view.Reading().IncludedSections.empty()) return summaries;
    const ProfileDocument& read = CachedFileForReading(view.Path()).document;
    for (std::string& name : read.SectionNames()) {
        const auto included = view.IncludedFileOf(name);
        if (!included) continue;
        std::string path = PathIn(read, name);
        const std::string* comment = read.FindValue(name, "comment");
        summaries.push_back({std::move(name), std::move(path), comment ? *comment : std::string(), *included});
    }
    return summaries;
}

void Document::LoadService(const std::string& Section) {
    const ProfileOperationScope load;
    vellicor::LoadService(work_, Section);
}

void Document::SaveService(const std::string& Section) {
    const ProfileOperationScope save;
    modified_ = true;
    vellicor::SaveService(work_, Section);
    if (IsGlobalSection(Section)) DefaultService = CurrentService;
    ProfileFile(work_).UpdateFile();
}

void Document::ReloadDefaultService() { LoadDefaultService(work_); }

void Document::SaveGlobals() {
    modified_ = true;
    SaveDocumentGlobals(work_);
}

void Document::SaveParameterRows(ParameterRows& Rows, const std::string& Section,
                                 const std::function<bool(const ParameterRow&)>& WrittenElsewhere) {
    if (!Rows.Changed()) return;
    modified_ = true;
    Rows.Apply(Section, WrittenElsewhere);
    ProfileFile(work_).UpdateFile();
    if (IsGlobalSection(Section)) LoadDocumentModel(work_);
}

void Document::EnsureWorkFile() {
    ProfileFile work(work_);
    work.UpdateFile();
    // A new document whose every value is a default has written nothing, but a copy needs a file.
    std::error_code error;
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
        disk_ = ReadFileBytes(Target);
    }
}

void Document::SaveAs(const std::string& Target) {
    CopyOut(Target);
    source_ = Target;
    untitled_ = false;
    modified_ = false;
    disk_ = ReadFileBytes(Target);
    Publish();
}

} // namespace vellicor
