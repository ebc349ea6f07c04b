// What listing every service costs: parse a configuration from disk (cold cache), list its sections,
// and read "path", "directory" and "comment" of each, as the services list does; and the same list
// read straight from the file's bytes, as vellicor-conf list reads it.
//
//   bench_storage_listing                          run the benchmark
//   bench_storage_listing --write-sample=FILE N    write the generated file of N sections and stop
//                                                  (to time another reader, such as testparm, on it)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "ProfileFile.h"
#include "SampleConfiguration.h"
#include "SectionListing.h"

namespace {

std::string SampleFile(int sections) {
    static std::map<int, std::string> files;
    auto& path = files[sections];
    if (path.empty()) {
        path = (std::filesystem::temp_directory_path() /
                ("vellicor-bench-" + std::to_string(::getpid()) + "-" + std::to_string(sections) + ".conf"))
                   .string();
        std::ofstream(path, std::ios::binary) << bench::GeneratedConfiguration(sections);
    }
    return path;
}

void ListServices(benchmark::State& state) {
    const std::string path = SampleFile(static_cast<int>(state.range(0)));
    size_t bytesRead = 0;
    for (auto _ : state) {
        // Freeing the previous round's parse is not part of a listing.
        state.PauseTiming();
        vellicor::ProfileFile::ForgetFile(path);
        state.ResumeTiming();
        vellicor::ProfileFile profile(path);
        std::vector<std::string> sections;
        profile.ReadSections(sections);
        for (const auto& section : sections) {
            std::string path_ = profile.ReadString(section, "path", "");
            std::string directory = profile.ReadString(section, "directory", "");
            std::string comment = profile.ReadString(section, "comment", "");
            benchmark::DoNotOptimize(path_);
            benchmark::DoNotOptimize(directory);
            benchmark::DoNotOptimize(comment);
        }
        bytesRead += std::filesystem::file_size(path);
        if (sections.size() != static_cast<size_t>(state.range(0))) state.SkipWithError("wrong section count");
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytesRead));
    state.counters["sections"] = static_cast<double>(state.range(0));
}

BENCHMARK(ListServices)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

std::string FileBytes(const std::string& path) {
    std::string bytes(std::filesystem::file_size(path), '\0');
    std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void ListServicesInPlace(benchmark::State& state) {
    const std::string path = SampleFile(static_cast<int>(state.range(0)));
    size_t bytesRead = 0;
    for (auto _ : state) {
        const std::string bytes = FileBytes(path);
        const std::vector<vellicor::ListedSection> sections = vellicor::ListSectionsOf(bytes);
        benchmark::DoNotOptimize(sections.data());
        bytesRead += bytes.size();
        if (sections.size() != static_cast<size_t>(state.range(0))) state.SkipWithError("wrong section count");
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytesRead));
    state.counters["sections"] = static_cast<double>(state.range(0));
}

BENCHMARK(ListServicesInPlace)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const std::string writeOption = "--write-sample=";
    if (argc == 3 && std::string(argv[1]).rfind(writeOption, 0) == 0) {
        std::ofstream(std::string(argv[1]).substr(writeOption.size()), std::ios::binary)
            << bench::GeneratedConfiguration(std::atoi(argv[2]));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (int sections : {1000, 10000, 100000}) std::remove(SampleFile(sections).c_str());
    return 0;
}
