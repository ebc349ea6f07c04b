// Opening a large configuration the way the desktop program does, loading every service, saving
// one changed service and saving the file: the whole road, on the generated files of
// SampleConfiguration.h of 1,000 and 10,000 sections. The time per section should stay flat as the file grows.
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
#include "SampleConfiguration.h"
#include "WorkingCopy.h"

namespace {

using namespace vellicor;

using bench::BenchFolder;

void OpenLoadSaveAll(benchmark::State& state) {
    const int sections = static_cast<int>(state.range(0));
    const std::string source = bench::SampleFile(sections);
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
