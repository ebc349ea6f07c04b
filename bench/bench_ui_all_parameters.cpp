// The "All parameters" table on a share of a 10,000-section file: reading its rows into the table's
// model, and one keystroke of the filter over names and help. Each should stay well under 50 ms.
// The catalogue is Samba 4.17's, from the stored testparm outputs; the help is the installed
// smb.conf(5) when there is one, else the stored excerpt.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "AllParametersModel.h"
#include "ParameterFilter.h"
#include "ParameterHelp.h"
#include "ParameterCatalogue.h"
#include "ProfileFile.h"
#include "TestparmOutput.h"

namespace {

using namespace vellicor;

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const std::string& LargeFile() {
    static const std::string file = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "vellicor-bench-XXXXXX").string();
        if (!mkdtemp(folder.data())) std::abort();
        static const std::string removeAtExit = folder;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        const std::string path = folder + "/smb-10000.conf";
        std::ofstream out(path, std::ios::binary);
        out << "[global]\n   workgroup = BENCH\n   log level = 1\n   guest account = nobody\n   create mask = 0744\n";
        for (int i = 1; i < 10000; ++i)
            out << "\n# share " << i << "\n[share" << i << "]\n   comment = Share number " << i << "\n   path = /srv/share"
                << i << "\n   read only = " << (i % 2 ? "no" : "yes") << "\n   valid users = @group" << i % 50
                << "\n   vfs objects = acl_xattr\n   frobnicate = " << i << "\n";
        return path;
    }();
    return file;
}

void Prepare() {
    static const bool done = [] {
        const std::string data = VELLICOR_TEST_DATA;
        InstallParameters(MakeCatalogue("4.17", ReadWhole(data + "/testparm-4.17-show-all-parameters.txt"),
                                        ReadWhole(data + "/testparm-4.17-defaults.txt")));
        if (InstalledHelp().Empty()) InstallHelp(SplitManPage(ReadWhole(data + "/smb.conf.5-excerpt.txt")), "");
        ProfileFile(LargeFile()).HasSection("share5000");  // the parse is the file's open, not the table's
        return true;
    }();
    (void)done;
}

void BM_TableOfAShare(benchmark::State& state) {
    Prepare();
    AllParametersModel model;
    for (auto _ : state) {
        model.Load(LargeFile(), "share5000");
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_TableOfAShare)->Unit(benchmark::kMillisecond);

void BM_FilterKeystroke(benchmark::State& state) {
    Prepare();
    AllParametersModel model;
    model.Load(LargeFile(), "share5000");
    ParameterFilter filter;
    filter.setSourceModel(&model);
    filter.SetWords("lo");  // the search text is built by the first filtering, before the timing
    filter.SetWords("");
    bool longer = false;
    for (auto _ : state) {
        // One keystroke: "lo" becomes "log", or back.
        filter.SetWords(longer ? QStringLiteral("lo") : QStringLiteral("log"));
        longer = !longer;
        benchmark::DoNotOptimize(filter.rowCount());
    }
    state.counters["shown"] = filter.rowCount();
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
