/*
 * Swaps the whole content of a file for the bytes of a stream, provided the file still has the
 * hash the caller names. ReplaceFile checks the form of the hash, drains the stream, then opens a
 * write session and compares before it hands the new bytes to the save.
 */
#include "ReplaceCommand.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "ConfSession.h"
#include "ReadLimit.h"
#include "Sha256.h"
#include "Usage.h"

namespace vellicor::cli {

namespace {

std::string ReadInput(std::istream& input) {
    std::string bytes;
    char block[65536];
    // The last, short read fails yet leaves bytes in the block, so gcount() is asked too: 70000
    // bytes arrive as 65536 and then 4464.
    while (input.read(block, sizeof block) || input.gcount() > 0) {
        bytes.append(block, static_cast<std::size_t>(input.gcount()));
        if (bytes.size() > ReadLimitBytes()) throw Error("cannot read standard input: " + TooLargeText());
    }
    if (input.bad()) throw Error("cannot read standard input");
    return bytes;
}

} // namespace

std::string ChangedSinceReadText(const std::string& File) {
    return File + " was changed by another program since it was read; nothing was written";
}

void ReplaceFile(const std::string& File, const std::string& Expect, std::istream& Input, const WriteOptions& Write) {
    if (!IsSha256Hex(Expect))
        throw UsageError("--expect takes the SHA-256 of the file as read (64 hexadecimal digits), not " + Quoted(Expect));
    // Lower case, since the comparison below is of plain text.
    std::string expected = Expect;
    std::transform(expected.begin(), expected.end(), expected.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // All of the new content first: a caller that stops sending half-way writes nothing.
    const std::string bytes = ReadInput(Input);
    ConfSession session(File, Access::Write, Write, AsOpened::Bytes);
    const std::optional<std::string>& disk = session.Doc().DiskAsOpened();
    // No content on disk counts as changed too.
    if (!disk || Sha256Hex(*disk) != expected) throw ChangedSinceRead(ChangedSinceReadText(File));
    session.Doc().TakeContent(bytes);
    session.Save(File, Write);
}

} // namespace vellicor::cli
