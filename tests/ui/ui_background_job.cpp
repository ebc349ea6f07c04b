// The background-job helper: only the newest start is answered, what the work throws comes back as
// the error, and a cancel or the helper's end kills the program the work runs, with its process group;
// and the wait for a job's answer, with the event loop running.
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

#include "BackgroundJob.h"
#include "ProgramRunner.h"
#include "WaitWhileBusy.h"
#include "TestFiles.h"
#include "TestProcesses.h"
#include "ui_test_registry.h"

using vellicor::BackgroundJob;
using vellicor::JobAnswer;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Work that runs a shell whose child sleeps long, noting the child's process id in pidFile.
std::function<vellicor::RunResult(std::stop_token)> SleepingProgram(const std::string& pidFile) {
    return [pidFile](std::stop_token stop) {
        return vellicor::RunProgramUnlessStopped({"/bin/sh", "-c", "sleep 30 & echo $! > '" + pidFile + "'; wait"}, 60s,
                                                 stop);
    };
}

} // namespace

class BackgroundJobTest : public QObject {
    Q_OBJECT
private slots:
    void onlyTheNewestStartIsAnswered() {
        BackgroundJob job;
        std::atomic<bool> firstStopped = false;
        std::vector<int> answers;
        job.Start<int>(
            [&firstStopped](std::stop_token stop) {
                // Holds the run out until the second start asks it to stop.
                const auto until = Clock::now() + 5s;
                while (!stop.stop_requested() && Clock::now() < until) std::this_thread::sleep_for(1ms);
                firstStopped = stop.stop_requested();
                return 1;
            },
            [&answers](JobAnswer<int> answer) { answers.push_back(*answer.Value); });
        QVERIFY(job.Busy());
        job.Start<int>([](std::stop_token) { return 2; }, [&answers](JobAnswer<int> answer) { answers.push_back(*answer.Value); });
        QTRY_VERIFY(!job.Busy());
        QCOMPARE(answers, std::vector<int>{2});
        QVERIFY(firstStopped);
    }

    void whatTheWorkThrowsComesBackAsTheError() {
        const struct {
            const char* name;
            std::function<int(std::stop_token)> work;
            const char* text;
        } cases[] = {
            {"std::exception", [](std::stop_token) -> int { throw std::runtime_error("the disk is full"); }, "the disk is full"},
            {"anything else", [](std::stop_token) -> int { throw 42; }, "an unknown error"},
        };
        for (const auto& c : cases) {
            BackgroundJob job;
            std::optional<JobAnswer<int>> answer;
            job.Start<int>(c.work, [&answer](JobAnswer<int> done) { answer = std::move(done); });
            QTRY_VERIFY2(answer.has_value(), c.name);
            QVERIFY2(!answer->Value && answer->Error, c.name);
            QCOMPARE(answer->ErrorText(), std::string(c.text));
            bool thrownAgain = false;
            try {
                answer->Take();
            } catch (...) {
                thrownAgain = true;
            }
            QVERIFY2(thrownAgain, c.name);
        }
        // A value comes back as it was returned.
        BackgroundJob job;
        std::optional<JobAnswer<std::string>> answer;
        job.Start<std::string>([](std::stop_token) { return std::string("done"); },
                               [&answer](JobAnswer<std::string> done) { answer = std::move(done); });
        QTRY_VERIFY(answer.has_value());
        QVERIFY(!answer->Error);
        QCOMPARE(answer->ErrorText(), std::string());
        QCOMPARE(answer->Take(), std::string("done"));
    }

    void busyChangesOnceForRunsInARow() {
        BackgroundJob job;
        QSignalSpy busy(&job, &BackgroundJob::BusyChanged);
        int answered = 0;
        for (int run = 0; run < 3; ++run)
            job.Start<int>([](std::stop_token) {
                std::this_thread::sleep_for(20ms);
                return 0;
            }, [&answered](JobAnswer<int>) { ++answered; });
        QTRY_VERIFY(!job.Busy());
        QCOMPARE(answered, 1);
        QCOMPARE(busy.size(), 2);
        QCOMPARE(busy[0][0].toBool(), true);
        QCOMPARE(busy[1][0].toBool(), false);
    }

    // The wait for work the caller needs: timers run meanwhile, the value or the very error comes back.
    void waitWhileBusyRunsTheLoopAndGivesBackWhatTheWorkDid() {
        std::atomic<bool> done = false;
        bool timerFiredWhileWorking = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] { timerFiredWhileWorking = timerFiredWhileWorking || !done; });
        watch.start(10);
        const int value = vellicor::WaitWhileBusy<int>(nullptr, QStringLiteral("Working..."), [&done] {
            std::this_thread::sleep_for(200ms);
            done = true;
            return 7;
        });
        QCOMPARE(value, 7);
        QVERIFY(timerFiredWhileWorking);
        bool rethrown = false;
        try {
            vellicor::WaitWhileBusy<int>(nullptr, QStringLiteral("Working..."), []() -> int { throw std::invalid_argument("no such share"); });
        } catch (const std::invalid_argument& error) {
            rethrown = std::string(error.what()) == "no such share";
        }
        QVERIFY(rethrown);
    }

    // Cancel and the helper's end both kill what the work runs at once, its children too.
    void aCancelOrTheEndKillsTheProgramsProcessGroup() {
        for (const bool destroy : {false, true}) {
            vellicor::testfiles::TempFolder folder("vellicor-job");
            const std::string pidFile = (folder.Path() / "sleeping").string();
            auto job = std::make_unique<BackgroundJob>();
            bool answered = false;
            job->Start<vellicor::RunResult>(SleepingProgram(pidFile), [&answered](JobAnswer<vellicor::RunResult>) { answered = true; });
            QTRY_VERIFY_WITH_TIMEOUT(!vellicor::testfiles::ReadBytes(pidFile).empty(), 10000);
            const pid_t sleeping = std::stoi(vellicor::testfiles::ReadBytes(pidFile));
            QVERIFY(vellicor::processes::Running(sleeping));
            const auto start = Clock::now();
            if (destroy) {
                job.reset();
            } else {
                job->Cancel();
                QTRY_VERIFY_WITH_TIMEOUT(!job->Busy(), 1000);
            }
            QVERIFY(Clock::now() - start < 1s);
            QVERIFY(vellicor::processes::EndsWithin(sleeping, 1s));
            QCoreApplication::processEvents();  // an answer, had one been posted, would come now
            QVERIFY(!answered);
        }
    }
};

VELLICOR_UI_TEST(BackgroundJobTest)
#include "ui_background_job.moc"
