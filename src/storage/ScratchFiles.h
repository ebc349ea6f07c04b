#pragma once
// Scratch files and folders: what a run makes for its own use and removes again (the file testparm
// reads, the bytes handed to the administrator helper, standard input kept for a command). Each is
// named prefix + OwnMark() + "-XXXXXX", so a later run removes what a run killed outright left; it is
// registered for removal on SIGTERM, SIGHUP and SIGINT before it exists, so no signal falls between
// its creation and its registration; and it is created exclusively, never over an existing name.
#include <string>
#include <string_view>

namespace vellicor {

class ScratchFile {
public:
    // Makes a new empty file, mode 0600, in folder (TemporaryFolder() when empty), after removing the
    // files of that prefix there whose owners are gone. Path() is empty and ErrorNumber() says why
    // when none could be made.
    explicit ScratchFile(const std::string& prefix, const std::string& folder = {});
    ~ScratchFile();  // closes and removes it
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& Path() const { return path_; }
    int ErrorNumber() const { return error_; }
    // Open for writing until Close; -1 when the file was not made.
    int Descriptor() const { return fd_; }
    // Writes all of bytes; 0 or the system's error number.
    int Write(std::string_view bytes);
    // 0 or close's error number.
    int Close();

private:
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
    int slot_ = -1;
};

class ScratchFolder {
public:
    // Makes a new empty folder, mode 0700, in folder (TemporaryFolder() when empty), after removing
    // the folders of that prefix there whose owners are gone.
    explicit ScratchFolder(const std::string& prefix, const std::string& folder = {});
    ~ScratchFolder();  // removes it with what is in it
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }
    int ErrorNumber() const { return error_; }

private:
    std::string path_;
    int error_ = 0;
    int slot_ = -1;
};

} // namespace vellicor
