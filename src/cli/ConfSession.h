#pragma once
// One run's document: the configuration file copied into a working copy in a private temporary
// folder, opened into the model as the desktop program opens it, and removed again at the end,
// whether the command succeeded or not.
#include <string>
#include <vector>

namespace vellicor::cli {

class ConfSession {
public:
    // Copies File in and loads the globals and the global section (DefaultService).
    // Throws vellicor::Error naming the file when it cannot be read.
    explicit ConfSession(const std::string& File);
    ~ConfSession();
    ConfSession(const ConfSession&) = delete;
    ConfSession& operator=(const ConfSession&) = delete;

    const std::string& WorkFile() const { return workFile_; }

    // The section's name as the file spells it (matched without regard to case); throws
    // vellicor::Error when the file has no such section.
    std::string SectionAsSpelt(const std::string& Section) const;
    std::vector<std::string> Sections() const;

    // Flushes the working copy and copies it out to Target with Unix line ends.
    void CopyOut(const std::string& Target) const;

private:
    void Remove();

    std::string file_;
    std::string folder_;
    std::string workFile_;
};

} // namespace vellicor::cli
