#pragma once
// The section store: whole-section operations on a configuration file for the service commands.
#include <string>
#include <vector>

#include "ProfileFile.h"

namespace vellicor {

class TIniFiles : public ProfileFile {
public:
    explicit TIniFiles(const std::string& FileName);

    void Flush();
    bool SectionExists(const std::string& Section) const;
    void WriteSection(const std::string& Section, const std::vector<std::string>& Lines);
    // Throws Error("Section <name> already exists") when the name is taken (without regard to case).
    void CreateSection(const std::string& Section);
    void AddSection(const std::string& Section, const std::vector<std::string>& Lines);
    void MergeSection(const std::string& Section, const std::vector<std::string>& Lines);

    std::string FlushFileName;
};

} // namespace vellicor
