#pragma once
// Runs a program without a shell and collects what it prints, within a time limit.
#include <chrono>
#include <stop_token>
#include <string>
#include <vector>

namespace vellicor {

struct RunResult {
    bool started = false;  // false: the program could not be started (see startError)
    bool timedOut = false; // it ran over the limit and was killed
    bool cancelled = false; // a stop was requested while it ran, and it was killed
    int exitCode = -1;     // its exit status; -1 when it did not exit by itself
    int termSignal = 0;    // the signal that ended it, 0 when it exited
    int startError = 0;    // the system's error number when it could not be started
    std::string out, err;

    // True when the program ran to its end and exited with 0.
    bool Succeeded() const { return started && !timedOut && !cancelled && exitCode == 0; }
};

// What becomes of the program's standard output: collected in RunResult::out, or sent to /dev/null
// (for a program whose output is of no use and may be large).
enum class RunOutput { Both, ErrorsOnly };

// Runs argv[0] with the arguments argv[1...]: a path holding "/" is run as given, a bare name is looked up
// on PATH. Standard input is /dev/null; standard output and error are collected. A program still running
// when limit passes is killed (with whatever it started in its process group) and reaped. Never leaves a
// zombie or a descriptor behind and never throws for a failure of the program.
RunResult RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit);
// The same, and a stop requested on stop while the program runs kills it (and its process group) at
// once, as the limit would: a window that closes does not wait for a check nobody reads any more.
RunResult RunProgramUnlessStopped(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                                  std::stop_token stop);
// RunProgramUnlessStopped, with the choice of what becomes of the standard output.
RunResult RunProgramWith(const std::vector<std::string>& argv, std::chrono::milliseconds limit, RunOutput output,
                         std::stop_token stop = {});

// RunProgram with standard input read from the file Input (opened by the child; a file it cannot open
// is a start error), for a program that is given bytes to work on.
RunResult RunProgramReading(const std::vector<std::string>& argv, const std::string& Input,
                            std::chrono::milliseconds limit);
// The one implementation of the above: Input empty is /dev/null.
RunResult RunProgramFrom(const std::vector<std::string>& argv, const std::string& Input, std::chrono::milliseconds limit,
                         RunOutput output, std::stop_token stop);

// One line that says how the run went wrong ("timed out after 5000 ms", "exit code 1: <first line of
// stderr>", "No such file or directory", "cancelled"); empty when it succeeded.
std::string DescribeFailure(const RunResult& result, std::chrono::milliseconds limit);

} // namespace vellicor
