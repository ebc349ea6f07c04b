#pragma once
// Small pure text and path functions. Positions are 1-based; 0 stands for no position.
#include <string>
#include <string_view>

namespace vellicor {

int LastCharPos(char Ch, const std::string& Text);
std::string UnixFileName(const std::string& Path);
std::string PathWithoutDrive(const std::string& FileName);
std::string SlashToBackslash(const std::string& Text);
std::string BackslashToSlash(const std::string& Text);
// Left and Right keep what they held when Ch does not occur.
bool SplitAt(const std::string& Text, char Ch, std::string& Left, std::string& Right);
std::string JoinWith(const std::string& Left, const std::string& Right, char Ch);
std::string RemoveChar(const std::string& Text, char Ch);
std::string ReplaceAll(const std::string& Text, const std::string& Find, const std::string& Replacement);
std::string InsertAt(const std::string& Piece, const std::string& Text, int Position);

// ASCII-only upper-casing, as reserved section names are recognised.
std::string UpperAscii(const std::string& Text);
// Case-insensitive equality of two names (ASCII letters).
bool SameText(const std::string& a, const std::string& b);
// ASCII-only lower-casing.
std::string LowerAsciiText(const std::string& Text);
// Upper-casing of UTF-8 text as Samba upper-cases section names: Unicode's upper case (C.UTF-8's,
// whatever the process locale is) within 16 bits, without the letters Samba's older table leaves as
// they are; bytes that are not valid UTF-8 stay as they are.
std::string UpperUtf8(std::string_view Text);

// The leading "X:" drive or "\\server\share" of a Windows path; empty when it has neither.
std::string WindowsDrive(const std::string& FileName);

} // namespace vellicor
