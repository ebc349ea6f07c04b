// The document's bytes of its source as opened or last saved lie in a private file of the work folder,
// not in its memory; bytes put aside that no longer read as they were kept are never shown as the file
// as opened, and the fingerprint still refuses a save over a file another program changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Document.h"
#include "HeapInUse.h"
#include "Model.h"
#include "model_TestFiles.h"

namespace vellicor {
namespace {

using test::ReadBytes;
using test::TempFolder;
using ::testfiles::HeapInUse;
using testfiles::WriteBytes;

const std::string kConf = "[global]\n   workgroup = OFFICE\n\n[data]\n   path = /srv/data\n";

// The files the document put aside in folder.
std::vector<std::string> FilesAside(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("vellicor-opened-", 0) == 0) found.push_back(entry.path());
    return found;
}

// A save whose check of the new file, where it is written, finds nothing.
SaveOptions CheckedInPlace() {
    SaveOptions options;
    options.CheckInPlace = [](const std::string&, const std::string&) { return ConfigurationCheck{}; };
    options.Check = [](const std::string&, const std::string&) { return ConfigurationCheck{}; };
    return options;
}

void Edit(Document& document, const std::string& comment) {
    document.LoadService("share1");
    document.Settings().CurrentService.Comment = comment;
    document.SaveService("share1");
}

// A document that keeps the bytes as opened grows by no more than one that keeps only their
// fingerprint, at its open and at its save; where the bytes were held, it grew by the file's size.
TEST(DocumentDiskAside, TheBytesAsOpenedAreNotHeldInMemory) {
    TempFolder files;
    const test::WorkFolderScope working(files.PathOf(""));
    std::string text = "[global]\n   workgroup = OFFICE\n";
    for (int i = 0; text.size() < (2u << 20); ++i)
        text += "[share" + std::to_string(i) + "]\n   path = /srv/share/" + std::to_string(i) + "\n   comment = a share\n";
    const std::string kept = files.Write("kept.conf", text), printed = files.Write("printed.conf", text);
    Document keeping, printing;
    printing.KeepDiskAsOpened(false);
    const auto grows = [](const std::function<void()>& step) {
        const std::size_t before = HeapInUse();
        step();
        const std::size_t after = HeapInUse();
        return after - std::min(after, before);
    };
    const std::size_t openedKeeping = grows([&] { keeping.Open(kept); });
    const std::size_t openedPrinting = grows([&] { printing.Open(printed); });
    EXPECT_LT(openedKeeping, openedPrinting + text.size() / 8) << "the open kept " << openedKeeping << " bytes, "
                                                                 << openedPrinting << " without the bytes as opened";
    EXPECT_EQ(keeping.DiskAsOpened(), text);
    ASSERT_EQ(FilesAside(files.PathOf("")).size(), 1u);

    Edit(keeping, "edited");
    Edit(printing, "edited");
    const std::size_t savedKeeping = grows([&] { ASSERT_EQ(keeping.Save(kept, CheckedInPlace()).Outcome, SaveOutcome::Saved); });
    const std::size_t savedPrinting =
        grows([&] { ASSERT_EQ(printing.Save(printed, CheckedInPlace()).Outcome, SaveOutcome::Saved); });
    EXPECT_LT(savedKeeping, savedPrinting + text.size() / 8) << "the save kept " << savedKeeping << " bytes, "
                                                               << savedPrinting << " without the bytes as opened";
    EXPECT_EQ(keeping.DiskAsOpened(), ReadBytes(kept));
    EXPECT_EQ(FilesAside(files.PathOf("")).size(), 1u);  // the one of the file as opened is gone
}

// Whatever became of the file put aside, it is not shown as the file as opened: a save over a file
// another program changed is still refused, with the file as it is now; one over the file as it was
// compares with the file itself.
TEST(DocumentDiskAside, BytesAsideThatNoLongerReadAsKeptAreNotTheFileAsOpened) {
    const struct {
        const char* what;
        std::function<void(const std::string& path)> change;
    } cases[] = {
        {"removed", [](const std::string& path) { std::filesystem::remove(path); }},
        {"other bytes of the same size", [](const std::string& path) {
             std::string bytes = ReadBytes(path);
             bytes[bytes.find("OFFICE")] = 'X';
             WriteBytes(path, bytes);
         }},
        {"cut short", [](const std::string& path) { std::filesystem::resize_file(path, 10); }},
    };
    for (const auto& c : cases) {
        for (const bool changedOnDisk : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (changedOnDisk ? ", the source changed" : ", the source as opened"));
            TempFolder files;
            const test::WorkFolderScope working(files.PathOf(""));
            const std::string source = files.Write("smb.conf", kConf + "\n[share1]\n   path = /srv/1\n");
            Document document;
            document.Open(source);
            Edit(document, "edited");
            const std::vector<std::string> aside = FilesAside(files.PathOf(""));
            ASSERT_EQ(aside.size(), 1u);
            c.change(aside[0]);
            EXPECT_EQ(document.DiskAsOpened(), std::nullopt);
            if (changedOnDisk) WriteBytes(source, "[global]\n   workgroup = ELSEWHERE\n");
            std::optional<std::string> before;
            SaveOptions options;
            options.Check = [&](const std::string& bytes, const std::string&) {
                if (bytes.find("comment = edited") == std::string::npos) before = bytes;
                ConfigurationCheck check;
                check.Errors.push_back({"an error of the file as opened", 2});  // so its before is asked
                return check;
            };
            options.SaveAnyway = true;
            const SaveResult result = document.Save(source, options);
            if (changedOnDisk) {
                EXPECT_EQ(result.Outcome, SaveOutcome::ChangedOnDisk);
                EXPECT_EQ(result.Disk, "[global]\n   workgroup = ELSEWHERE\n");
                EXPECT_EQ(ReadBytes(source), "[global]\n   workgroup = ELSEWHERE\n");
            } else {
                EXPECT_EQ(result.Outcome, SaveOutcome::Saved);
                EXPECT_EQ(before, kConf + "\n[share1]\n   path = /srv/1\n");
                EXPECT_NE(ReadBytes(source).find("comment = edited"), std::string::npos);
            }
        }
    }
}

} // namespace
} // namespace vellicor
