#pragma once
// A private folder for the files the checks write, and their bytes.
#include <string>

namespace vellicor::fuzz {

// A file path in a private folder made once per process (in TMPDIR), removed at exit.
std::string ScratchFile(const std::string& name);
std::string ReadWholeFile(const std::string& path);
// Writes the bytes as the file's whole content and drops any cached parse of it.
void WriteWholeFile(const std::string& path, std::string_view bytes);

} // namespace vellicor::fuzz
