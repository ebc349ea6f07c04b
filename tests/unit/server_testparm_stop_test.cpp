// The check's testparm run as the window starts it in the background: a stop requested while it runs
// kills it at once, and what it prints on its standard output (the file again) is not kept. The
// testparm is a stand-in script, so no Samba is needed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stop_token>
#include <thread>

#include "TestFiles.h"
#include "TestparmCheck.h"

namespace vellicor {
namespace {

TEST(TestparmStop, AStopKillsTestparmAtOnceAndItsStandardOutputIsNotKept) {
    const testfiles::TempFolder folder("vellicor-testparm-stop");
    const std::string testparm = folder.Write("testparm", "#!/bin/sh\n"
                                                          "head -c 1000000 /dev/zero\n"
                                                          "echo 'Loaded services file OK.' >&2\n"
                                                          "exec sleep 30\n");
    std::filesystem::permissions(testparm, std::filesystem::perms::owner_all);
    const std::string file = folder.Write("smb.conf", "[global]\n");
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "past its limit");
        std::stop_source stop;
        TestparmCheckOptions options;
        options.Testparm = testparm;
        options.Limit = std::chrono::milliseconds(stopped ? 20000 : 300);
        options.Stop = stop.get_token();
        std::jthread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (stopped) stop.request_stop();
        });
        const auto began = std::chrono::steady_clock::now();
        const TestparmAnswer answer = RunTestparmOn(file, options);
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
        EXPECT_TRUE(answer.Run.started);
        EXPECT_EQ(answer.Run.cancelled, stopped);
        EXPECT_EQ(answer.Run.timedOut, !stopped);
        EXPECT_EQ(answer.Run.out, "");
        EXPECT_NE(answer.Run.err.find("Loaded services file OK."), std::string::npos);
    }
}

} // namespace
} // namespace vellicor
