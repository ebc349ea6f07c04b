#pragma once
// The process-wide cache of parsed configuration files, keyed by path.
#include <string>

#include "ProfileDocument.h"

namespace vellicor {

struct CachedProfile {
    ProfileDocument document;
    bool dirty = false;      // holds writes not yet on disk
    bool unreadable = false; // the file exists but cannot be read: it reads as empty and is never written
};

// The file's parsed form, read again when it changed on disk since (unless it holds unflushed writes).
CachedProfile& CachedFileForReading(const std::string& path);
// The same, for a change: throws Error("Unable to write to <path>") when the file cannot be read.
CachedProfile& CachedFileForWriting(const std::string& path);
// Writes a changed file out; throws Error("Unable to write to <path>") and stays changed on failure.
void FlushCachedFile(const std::string& path);
void ForgetCachedFile(const std::string& path);
// The file's parsed form, made by the caller from the bytes it has just written there: the file is
// not read again.
void AdoptCachedFile(const std::string& path, ProfileDocument document);
// For a run that ends with its work: while Leave, a file forgotten keeps its parsed form to the end of
// the process, which gives the memory back at once, where taking a large file's lines apart one by one
// takes a while. Leave false gives back what was kept so far.
void LeaveForgottenFilesToProcessEnd(bool Leave);

} // namespace vellicor
