#pragma once
// Running vellicor-conf and testparm as a user would, and fixture files in a private folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "SambaPrograms.h"
#include "TestProcesses.h"
#include "TestFiles.h"

namespace vellicor::integration {

using testfiles::ReadBytes;

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A private temporary folder for one run or one test.
class TempFolder : public testfiles::TempFolder {
public:
    TempFolder() : testfiles::TempFolder("vellicor-integration") {}
};

// Programs run as the tests run them (TestProcesses.h).
using processes::Result;
using processes::Run;
using processes::Spawn;

// vellicor-conf with the arguments, its working folder in tmpDir.
inline Result Conf(const std::vector<std::string>& args, const std::string& tmpDir, unsigned timeLimit = 120,
                   const std::string& outputTo = "") {
    std::vector<std::string> full = {VELLICOR_CONF};
    full.insert(full.end(), args.begin(), args.end());
    return Run(full, tmpDir, timeLimit, outputTo);
}

using samba::FindTestparm;  // testparm on the PATH or in the usual places; empty when it is not installed

} // namespace vellicor::integration
