// The window's tests as one program, so that the window library is linked once rather than once a
// test file. "window_tests NAME [Qt Test options]" runs the test class of one file, NAME being the
// file's name (ui_main_raw) or its class's (MainRawTest); ctest runs each so, one process a class.
// Without a name it runs every class in turn, each in a process of its own as ctest would;
// "--list" prints the names.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ui_test_registry.h"

namespace {

struct RegisteredTest {
    std::string className;
    ui_test::TestRun run;
};

// By file name, so that every run lists them in the same order. A function's static: the files
// register while the program's globals are made, in no set order.
std::map<std::string, RegisteredTest>& Tests() {
    static std::map<std::string, RegisteredTest> tests;
    return tests;
}

const std::pair<const std::string, RegisteredTest>* Find(const std::string& name) {
    for (const auto& entry : Tests()) {
        if (entry.first == name || entry.second.className == name) return &entry;
    }
    return nullptr;
}

// Each class in a child of its own, as ctest runs them: one class's application, settings and
// seams never meet another's.
int RunEach(const char* program) {
    std::vector<std::string> failed;
    for (const auto& [name, test] : Tests()) {
        const pid_t child = fork();
        if (child == 0) {
            execl("/proc/self/exe", program, name.c_str(), static_cast<char*>(nullptr));
            std::perror("window_tests: /proc/self/exe");
            _exit(127);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            failed.push_back(name);
    }
    std::printf("window tests: %zu of %zu classes passed\n", Tests().size() - failed.size(), Tests().size());
    for (const auto& name : failed) std::printf("  failed: %s\n", name.c_str());
    return failed.empty() ? 0 : 1;
}

} // namespace

bool ui_test::RegisterTest(const char* sourcePath, const char* className, TestRun run) {
    Tests()[std::filesystem::path(sourcePath).stem().string()] = {className, run};
    return true;
}

int main(int argc, char* argv[]) {
    if (argc < 2) return RunEach(argv[0]);
    if (std::strcmp(argv[1], "--list") == 0) {
        for (const auto& [name, test] : Tests()) std::printf("%s %s\n", name.c_str(), test.className.c_str());
        return 0;
    }
    const auto* test = Find(argv[1]);
    if (!test) {
        std::fprintf(stderr, "window_tests: no test class named %s (--list shows them)\n", argv[1]);
        return 2;
    }
    // The class sees the program as the file's own, as when each file was a program: the
    // application's name (argv[0]'s file name) is the file's name.
    std::string program = (std::filesystem::path(argv[0]).parent_path() / test->first).string();
    std::vector<char*> arguments{program.data()};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    return test->second.run(static_cast<int>(arguments.size()) - 1, arguments.data());
}
