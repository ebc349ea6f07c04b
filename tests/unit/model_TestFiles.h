#pragma once
// Fixture files for the model tests: written to a private temporary folder, read back as bytes,
// and opened and saved the way the document does it.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Document.h"
#include "Model.h"
#include "ProfileFile.h"
#include "WorkingCopy.h"
#include "TestFiles.h"

namespace vellicor::test {

using testfiles::ReadBytes;

// A private temporary folder whose files the profile engine forgets when it goes, so that no cached
// file outlives it.
class TempFolder {
public:
    ~TempFolder() {
        for (const auto& file : written_) ProfileFile::ForgetFile(file);
    }

    // Writes a file of the folder and returns its path.
    std::string Write(const std::string& name, const std::string& content) {
        written_.push_back(folder_.Write(name, content));
        return written_.back();
    }
    std::string PathOf(const std::string& name) {
        written_.push_back((folder_.Path() / name).string());
        return written_.back();
    }

private:
    testfiles::TempFolder folder_{"vellicor-model"};
    std::vector<std::string> written_;
};

// Working copies go into folder while it lives; the folder chosen before comes back after.
class WorkFolderScope {
public:
    explicit WorkFolderScope(const std::string& folder) : previous_(WorkFolder()) { SetWorkFolders(folder, ""); }
    ~WorkFolderScope() { SetWorkFolders(previous_, ""); }
    WorkFolderScope(const WorkFolderScope&) = delete;
    WorkFolderScope& operator=(const WorkFolderScope&) = delete;

private:
    std::string previous_;
};

// What opening a file does to a document's settings, on the file itself rather than on a working copy.
inline void OpenModel(DocumentSettings& settings, const std::string& file) { LoadDocumentModel(settings, file); }

// What saving the document does with the global page untouched, then the flush.
inline void SaveGlobalSection(DocumentSettings& settings, const std::string& file) { SaveDocumentGlobals(settings, file); }

inline void Flush(const std::string& file) { ProfileFile(file).UpdateFile(); }

// A test that opens texts as documents, each in a file of its own, into settings of its own.
class OpenedTextTest : public ::testing::Test {
protected:
    // Opens the text as a document and returns the file's path.
    std::string Open(const std::string& text) {
        file = folder.Write("smb" + std::to_string(++opened) + ".conf", text);
        OpenModel(Model, file);
        return file;
    }

    DocumentSettings Model = NewDocumentSettings();
    TempFolder folder;
    std::string file;
    int opened = 0;
};

// How often each line stands in the first text less how often in the second.
inline std::map<std::string, int> LineCountChange(const std::string& before, const std::string& after) {
    std::map<std::string, int> count;
    auto tally = [&](const std::string& text, int step) {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) count[line] += step;
    };
    tally(before, 1);
    tally(after, -1);
    return count;
}

// The lines that one text has and the other has not (each line counted as often as it occurs).
inline std::vector<std::string> ChangedLines(const std::string& before, const std::string& after) {
    std::vector<std::string> changed;
    for (const auto& [line, n] : LineCountChange(before, after))
        if (n != 0) changed.push_back(line);
    return changed;
}

// "-line" for each line the change removed, then "+line" for each it added (counted with repeats).
inline std::vector<std::string> MarkedChanges(const std::string& before, const std::string& after) {
    std::vector<std::string> removed, added;
    for (const auto& [line, n] : LineCountChange(before, after)) {
        for (int i = 0; i < n; ++i) removed.push_back("-" + line);
        for (int i = 0; i < -n; ++i) added.push_back("+" + line);
    }
    removed.insert(removed.end(), added.begin(), added.end());
    return removed;
}

} // namespace vellicor::test
