// vellicor-lock-holder FILE [MILLISECONDS]: takes the save lock of FILE, waiting at most MILLISECONDS
// (ten seconds) for it, says "locked" on standard output and holds the lock until its standard input ends,
// or for twenty seconds at most: a test that blocks on the lock then fails instead of hanging. Tests run it as the other program (or the other user) whose lock a
// save meets.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "TargetLock.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: vellicor-lock-holder FILE [MILLISECONDS]\n");
        return 2;
    }
    ::alarm(20);
    try {
        const std::chrono::milliseconds wait(argc == 3 ? std::stol(argv[2]) : 10000);
        const vellicor::TargetLock lock(argv[1], wait);
        std::printf("locked\n");
        std::fflush(stdout);
        char byte;
        while (::read(0, &byte, 1) > 0) {
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
