// The last look before the rename: an error from it leaves the old file and no temporary file.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "FileIo.h"
#include "storage_fixture.h"

namespace vellicor::testing {
namespace {

class ReplaceFileHook : public TempFolderTest {};

TEST_F(ReplaceFileHook, RunsWhenTheNewFileIsCompleteAndItsErrorStopsTheRename) {
    const std::string file = Path("smb.conf");
    WriteBytes(file, "old\n");
    const auto produce = [](ByteWriter& writer) {
        writer.Write("new\n");
        return 0;
    };
    std::size_t filesAtHook = 0;
    EXPECT_EQ(ReplaceFile(file, false, produce,
                          [&] {
                              // The temporary file is there beside the old one, which is still whole.
                              filesAtHook = static_cast<std::size_t>(std::distance(
                                  std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()));
                              return ReadBytes(file) == "old\n" ? ESTALE : 0;
                          }),
              ESTALE);
    EXPECT_EQ(filesAtHook, 2u);
    EXPECT_EQ(ReadBytes(file), "old\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 1);
    EXPECT_EQ(ReplaceFile(file, false, produce, [] { return 0; }), 0);
    EXPECT_EQ(ReadBytes(file), "new\n");
}

} // namespace
} // namespace vellicor::testing
