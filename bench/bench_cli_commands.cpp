// What the commands of vellicor-conf cost, in time and in peak memory, on generated files of 10,000 and
// 100,000 sections: the document's open, "show" and "get" of one share, and "set" of one share's value
// up to the written file, without Samba's check (bench/compare_list.sh times the whole programs, check
// included, against testparm). Each round is one whole command, as a run of the program does it.
//
//   bench_cli_commands            run the benchmark; peak_MiB is the highest resident size of its rounds,
//                                 added_MiB its growth over the size before them (in a Release build,
//                                 one benchmark a run with --benchmark_filter, for a program's figures)
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "Commands.h"
#include "Document.h"
#include "InstalledSamba.h"
#include "PeakMemory.h"
#include "SampleConfiguration.h"
#include "SectionCommands.h"
#include "WorkingCopy.h"

namespace {

using namespace vellicor;

using bench::BenchFolder;
using bench::SampleFile;

// A share from the middle of the file.
std::string MiddleShare(int sections) { return "share" + std::to_string(sections / 2); }

void DocumentOpen(benchmark::State& state) {
    const int sections = static_cast<int>(state.range(0));
    const std::string file = SampleFile(sections);
    SetWorkFolders(BenchFolder() + "/", BenchFolder() + "/");
    const bench::PeakMemory peak;
    for (auto _ : state) {
        Document document;
        document.KeepDiskAsOpened(false);  // as vellicor-conf opens it
        document.Open(file);
        benchmark::DoNotOptimize(document.WorkFile().data());
    }
    peak.Report(state, static_cast<double>(std::filesystem::file_size(file)));
}

void Show(benchmark::State& state) {
    const int sections = static_cast<int>(state.range(0));
    const std::string file = SampleFile(sections);
    const bench::PeakMemory peak;
    for (auto _ : state) {
        std::ostringstream out;
        cli::ShowService(file, MiddleShare(sections), out);
        if (out.str().find("path = /srv/shares/") == std::string::npos) state.SkipWithError("show gave no path");
    }
    peak.Report(state, static_cast<double>(std::filesystem::file_size(file)));
}

void Get(benchmark::State& state) {
    const int sections = static_cast<int>(state.range(0));
    const std::string file = SampleFile(sections);
    const bench::PeakMemory peak;
    for (auto _ : state) {
        std::ostringstream out;
        cli::GetValue(file, MiddleShare(sections), "path", false, out);
        if (out.str().rfind("/srv/shares/", 0) != 0) state.SkipWithError("get gave no path");
    }
    peak.Report(state, static_cast<double>(std::filesystem::file_size(file)));
}

void SetWithoutCheck(benchmark::State& state) {
    const int sections = static_cast<int>(state.range(0));
    const std::string source = SampleFile(sections);
    const std::string target = BenchFolder() + "/set-" + std::to_string(sections) + ".conf";
    const std::string share = MiddleShare(sections);
    SetWorkFolders(BenchFolder() + "/", BenchFolder() + "/");
    const bench::PeakMemory peak;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
        state.ResumeTiming();
        Document document;
        document.KeepDiskAsOpened(false);  // as vellicor-conf opens it
        document.Open(target);
        cli::ApplyAssignments(document, share, cli::ParseAssignments(share, {"comment=changed"}));
        const SaveResult result = document.Save(target, SaveOptions{});
        if (result.Outcome != SaveOutcome::Saved) state.SkipWithError("the file was not written");
    }
    peak.Report(state, static_cast<double>(std::filesystem::file_size(source)));
}

BENCHMARK(DocumentOpen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Show)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Get)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(SetWithoutCheck)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    std::string note;
    vellicor::InstallCatalogueOfInstalledSamba(note);  // as vellicor-conf reads values
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
