// A stand-in for pkexec in the --as-admin test: installed by that test as a set-user-ID program of root
// that only root and the test user's group may run, it gives the two programs Vellicor's polkit actions
// name, the test build of the administrator helper and Samba's /usr/bin/net, root's rights and
// PKEXEC_UID as pkexec does, and nothing else.
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    constexpr const char* kNet = "/usr/bin/net";
    if (argc < 2 || (std::strcmp(argv[1], VELLICOR_TEST_HELPER) != 0 && std::strcmp(argv[1], kNet) != 0)) {
        std::fprintf(stderr, "vellicor-test-elevation: runs only %s and %s\n", VELLICOR_TEST_HELPER, kNet);
        return 127;
    }
    const std::string caller = "PKEXEC_UID=" + std::to_string(::getuid());
    if (::setgroups(0, nullptr) != 0 || ::setresgid(0, 0, 0) != 0 || ::setresuid(0, 0, 0) != 0) {
        std::perror("vellicor-test-elevation: cannot become root");
        return 127;
    }
    char* environment[] = {const_cast<char*>(caller.c_str()), const_cast<char*>("PATH=/usr/sbin:/usr/bin:/sbin:/bin"), nullptr};
    ::execve(argv[1], argv + 1, environment);
    std::perror("vellicor-test-elevation: cannot run the program");
    return 127;
}
