/*
 * Section changes go through the inherited profile calls and end in Flush. A new section passes
 * from AddSection through CreateSection, which throws on a taken name before anything is written,
 * to WriteSection. MergeSection takes that path when the section is absent and otherwise sets one
 * key at a time, flushing once after the last.
 */
#include "IniFiles.h"

#include "Error.h"
#include "ProfileDocument.h"
#include "TextHelpers.h"

namespace vellicor {

TIniFiles::TIniFiles(const std::string& FileName) : ProfileFile(FileName), FlushFileName(FileName) {}

// Calls UpdateFile on a temporary ProfileFile built from FlushFileName, not on this object.
void TIniFiles::Flush() { ProfileFile(FlushFileName).UpdateFile(); }

bool TIniFiles::SectionExists(const std::string& Section) const { return HasSection(Section); }

void TIniFiles::WriteSection(const std::string& Section, const std::vector<std::string>& Lines) {
    WritePrivateProfileSection(Section, Lines);
    Flush();
}

void TIniFiles::CreateSection(const std::string& Section) {
    if (SectionExists(Section)) throw Error(FormatMessage("Section %s already exists", Section));
    WriteSection(Section, {});
}

void TIniFiles::AddSection(const std::string& Section, const std::vector<std::string>& Lines) {
    CreateSection(Section);
    WriteSection(Section, Lines);
}

void TIniFiles::MergeSection(const std::string& Section, const std::vector<std::string>& Lines) {
    if (!SectionExists(Section)) {
        AddSection(Section, Lines);
        return;
    }
    // A key named twice in Lines takes the value of its first line, as a list's lookup by name gives it.
    auto valueOf = [&](const std::string& key) {
        for (const std::string& line : Lines) {
            const size_t equals = line.find('=');
            if (equals != std::string::npos && NormalKey(line.substr(0, equals)) == NormalKey(key)) return line.substr(equals + 1);
        }
        return std::string();
    };
    for (const std::string& line : Lines) {
        const size_t equals = line.find('=');
        const std::string key = line.substr(0, equals);
        // With "a=1" and "a=2" in Lines, both passes write 1; a line without '=' is all key and
        // gets an empty value.
        WriteString(Section, key, equals == std::string::npos ? std::string() : valueOf(key));
    }
    Flush();
}

} // namespace vellicor
