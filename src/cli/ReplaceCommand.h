#pragma once
// vellicor-conf replace FILE --expect SHA256: FILE becomes the bytes of standard input, through the
// whole save path (lock, Samba's check, numbered backup, atomic replacement), only while FILE still
// holds the content whose SHA-256 the caller read. What a save from another machine runs on the server.
#include <istream>
#include <string>

#include "Error.h"
#include "RemoteFile.h"
#include "WriteOptions.h"

namespace vellicor::cli {

// FILE is not what the caller read: nothing was written (exit status ChangedSinceReadStatus).
class ChangedSinceRead : public vellicor::Error {
public:
    using vellicor::Error::Error;
};

// The message both ends give when the file changed after it was read.
std::string ChangedSinceReadText(const std::string& File);

// Replaces File with the bytes of Input (at most the read limit) when its content on disk, read under
// the lock, has the SHA-256 Expect (64 hexadecimal digits, either case). Throws UsageError for an
// Expect that is no such hash, ChangedSinceRead for another content, and Error as the other writing
// commands do (Samba's check refused it, the file cannot be written); nothing is written then.
void ReplaceFile(const std::string& File, const std::string& Expect, std::istream& Input, const WriteOptions& Write);

} // namespace vellicor::cli
