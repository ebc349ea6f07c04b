#pragma once
// Test support: a temporary folder per test and whole-file reads and writes of bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Error.h"
#include "ProfileFile.h"
#include "TestFiles.h"

namespace vellicor::testing {

using testfiles::ReadBytes;
using testfiles::WriteBytes;

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp_.emplace("vellicor-storage");
        folder_ = temp_->Path().string();
    }
    // Tests may take permissions away; the folder gives them back before it goes.
    void TearDown() override { temp_.reset(); }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // A file with these bytes, not yet known to the profile engine's cache.
    std::string FileWith(const std::string& name, const std::string& bytes) {
        const std::string path = Path(name);
        WriteBytes(path, bytes);
        ProfileFile::ForgetFile(path);
        return path;
    }

    // Runs scenario as a user without privileges, so permissions hold (root ignores them): in a child
    // process that owns the test folder when the tests run as root. Gives what scenario returns,
    // empty for success or a description of what went wrong.
    std::string Unprivileged(const std::function<std::string()>& scenario) {
        if (::geteuid() != 0) return scenario();
        if (::chown(folder_.c_str(), 65534, 65534) != 0) return "chown failed";
        return InChildProcess([&] {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) return std::string("could not drop privileges");
            return scenario();
        });
    }

    // Runs scenario in a child process (for limits that must not touch the other tests).
    static std::string InChildProcess(const std::function<std::string()>& scenario) {
        int channel[2];
        if (::pipe(channel) != 0) return "pipe failed";
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            const std::string result = scenario();
            if (::write(channel[1], result.data(), result.size()) < 0) ::_exit(2);
            ::_exit(0);
        }
        ::close(channel[1]);
        std::string result;
        char buffer[512];
        for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) result.append(buffer, size_t(got));
        ::close(channel[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result += " (child failed)";
        return result;
    }

    // The message of the error that action throws, or "no error".
    static std::string ErrorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const Error& e) {
            return e.what();
        }
        return "no error";
    }

    static mode_t ModeOf(const std::string& path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 07777;
    }

    std::optional<testfiles::TempFolder> temp_;
    std::string folder_;
};

// "" when actual equals expected, else a description, for checks inside Unprivileged scenarios.
inline std::string Expect(const std::string& what, const std::string& actual, const std::string& expected) {
    return actual == expected ? "" : what + ": got \"" + actual + "\", expected \"" + expected + "\"; ";
}

} // namespace vellicor::testing
