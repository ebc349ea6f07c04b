#include "ConfSession.h"

#include <cstdlib>
#include <filesystem>

#include "Error.h"
#include "Model.h"
#include "ProfileFile.h"
#include "TextHelpers.h"
#include "Usage.h"
#include "WorkingCopy.h"

namespace vellicor::cli {

namespace {

// A folder only this user can enter (mkdtemp makes it mode 0700).
std::string MakePrivateFolder() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / "vellicor-conf-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw Error("cannot create a temporary folder in " + base.string());
    return pattern;
}

} // namespace

ConfSession::ConfSession(const std::string& File) : file_(File), folder_(MakePrivateFolder()) {
    try {
        SetWorkFolders(folder_, folder_);
        MakeWorkFileName(File);
        workFile_ = vellicor::WorkFile;
        try {
            CopyUnixToDos(File, workFile_);
        } catch (const Error& error) {
            throw Error("cannot read " + File + ": " + error.what());
        }
        ResetModel();
        LoadGlobals(workFile_);
        LoadService(workFile_, "global");
        DefaultService = CurrentService;
    } catch (...) {
        Remove();
        throw;
    }
}

ConfSession::~ConfSession() { Remove(); }

void ConfSession::Remove() {
    if (!workFile_.empty()) DeleteWorkFile(workFile_);
    workFile_.clear();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);  // our own private folder
        folder_.clear();
    }
}

std::vector<std::string> ConfSession::Sections() const {
    std::vector<std::string> names;
    ProfileFile(workFile_).ReadSections(names);
    return names;
}

std::string ConfSession::SectionAsSpelt(const std::string& Section) const {
    for (const std::string& name : Sections())
        if (SameText(name, Section)) return name;
    throw Error("section " + Quoted(Section) + " does not exist in " + file_);
}

void ConfSession::CopyOut(const std::string& Target) const {
    ProfileFile(workFile_).UpdateFile();
    try {
        CopyDosToUnix(workFile_, Target);
    } catch (const Error& error) {
        throw Error("cannot write " + Target + ": " + error.what());
    }
}

} // namespace vellicor::cli
