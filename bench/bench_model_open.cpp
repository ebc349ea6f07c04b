// Opening a large configuration the way the desktop program does, loading every service, saving
// one changed service and saving the file: the whole road, on generated files of 1,000 and 10,000
// sections. The time per section should stay flat as the file grows.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Document.h"
#include "Model.h"
#include "ProfileFile.h"
#include "WorkingCopy.h"

namespace {

using namespace vellicor;

std::string BenchFolder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vellicor-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        static const std::string removeAtExit = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return pattern;
    }();
    return folder;
}

// A global section and sections - 1 shares of a few keys each, with comments between them.
std::string GeneratedFile(int sections) {
    static std::map<int, std::string> made;
    if (auto it = made.find(sections); it != made.end()) return it->second;
    const std::string file = BenchFolder() + "/smb-" + std::to_string(sections) + ".conf";
    std::ofstream out(file, std::ios::binary);
    out << "[global]\n   workgroup = BENCH\n   server string = %h server\n   security = user\n"
           "   log file = /var/log/samba/log.%m\n   max log size = 1000\n   load printers = no\n"
           "   socket options = TCP_NODELAY\n   guest account = nobody\n   browseable = yes\n"
           "   create mask = 0744\n   map to guest = bad user\n";
    for (int i = 1; i < sections; ++i) {
        out << "\n# share " << i << "\n[share" << i << "]\n"
            << "   comment = Share number " << i << "\n"
            << "   path = /srv/share" << i << "\n"
            << "   read only = " << (i % 2 ? "no" : "yes") << "\n"
            << "   valid users = @group" << i % 50 << "\n"
            << "   create mask = 0664\n"
            << "   vfs objects = acl_xattr\n";
    }
    made[sections] = file;
    return file;
}

void OpenLoadSaveAll(benchmark::State& state) {
    const int sections = static_cast<int>(state.range(0));
    const std::string source = GeneratedFile(sections);
    const std::string target = BenchFolder() + "/out-" + std::to_string(sections) + ".conf";
    SetWorkFolders(BenchFolder(), BenchFolder());
    for (auto _ : state) {
        Document document;  // its working copy goes with it
        document.Open(source);
        const std::vector<std::string> names = document.Sections();
        for (const std::string& name : names) document.LoadService(name);

        const std::string changed = names[names.size() / 2];
        document.LoadService(changed);
        document.Settings().CurrentService.Comment = "changed";
        document.SaveService(changed);
        document.CopyOut(target);
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * sections);  // sections per second
    state.SetComplexityN(sections);
}

} // namespace

BENCHMARK(OpenLoadSaveAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
