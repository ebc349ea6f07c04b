// Replaces TARGET with the bytes of SOURCE through the storage's ReplaceFile, the last step of every save
// (temporary file beside the target, fsync, rename, fsync of the folder). Built optimised and without
// sanitizers, so the kill test can kill a copy-out of a large file hundreds of times within its budget.
#include <fstream>
#include <iostream>
#include <string>

#include "FileIo.h"
#include "IoError.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: copyout_probe SOURCE TARGET\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
    std::string bytes(in ? static_cast<std::size_t>(in.tellg()) : 0, '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const int error = vellicor::ReplaceFile(argv[2], false, [&](vellicor::ByteWriter& writer) {
        for (const char c : bytes) writer.Put(c);
        return 0;
    });
    if (error != 0) std::cerr << vellicor::IoErrorText(error) << '\n';
    return error == 0 ? 0 : 1;
}
