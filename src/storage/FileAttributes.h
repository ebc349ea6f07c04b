#pragma once
// The extended attributes of a file, its POSIX access control lists among them, passed to the file
// that replaces it or keeps its content as a backup.
namespace vellicor {

// Copies every extended attribute of the open file from to the open file to. The access control list
// must pass: without it the copy could be read by someone the list keeps out, so its failure is the
// error number returned. Other attributes the system does not let this process set (another module's
// security labels, the trusted ones of root) are left out. Returns 0 or the error number.
int CopyFileAttributes(int from, int to);

} // namespace vellicor
