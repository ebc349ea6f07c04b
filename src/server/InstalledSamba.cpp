#include "InstalledSamba.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "CatalogueCache.h"
#include "FileIo.h"
#include "ProgramIdentity.h"
#include "ScratchFiles.h"
#include "TestparmOutput.h"

namespace vellicor {
namespace {

constexpr std::string_view Fallback = "; using Vellicor's own parameter table and defaults.";

ParameterCatalogue Fail(std::string& note, std::string reason) {
    note = std::move(reason).append(Fallback);
    return {};
}

class Testparm {
public:
    Testparm(std::string path, const CatalogueOptions& options)
        : path_(std::move(path)), options_(options),
          runner_(options.Runner ? options.Runner : ProgramRunnerFunction(RunProgram)) {}

    // The output of testparm with these arguments; nothing, and failure set, when it did not succeed.
    std::optional<std::string> Run(std::vector<std::string> arguments, std::chrono::milliseconds limit,
                                   std::string& failure) const {
        arguments.insert(arguments.begin(), path_);
        RunResult result = runner_(arguments, limit);
        if (result.Succeeded()) return std::move(result.out);
        failure = "Samba's testparm (" + path_ + ") failed: " + DescribeFailure(result, limit);
        return std::nullopt;
    }

    // Asks testparm for everything the cache keeps of a version.
    std::optional<TestparmOutputs> AskAll(std::string version, std::string& failure) const {
        TestparmOutputs outputs{std::move(version), {}, {}, {}};
        std::optional<std::string> list = Run({"--show-all-parameters"}, options_.ListLimit, failure);
        if (!list) return std::nullopt;
        // An empty configuration, for testparm to show every default.
        ScratchFile empty("vellicor-testparm-");
        if (const int error = empty.ErrorNumber() ? empty.ErrorNumber() : empty.Close()) {
            failure = std::string("No temporary file for testparm could be made (") + std::strerror(error) + ")";
            return std::nullopt;
        }
        std::optional<std::string> defaults = Run({"-s", "-v", empty.Path()}, options_.ListLimit, failure);
        if (!defaults) return std::nullopt;
        outputs.EnumWords = AskEnumWords(*list);
        outputs.ParameterList = std::move(*list);
        outputs.Defaults = std::move(*defaults);
        return outputs;
    }

    // What testparm prints for each enumeration word, one run per word position. A round that cannot
    // be asked teaches nothing: its words are printed as they are spelt.
    std::string AskEnumWords(const std::string& list) const {
        std::string learned;
        const std::vector<std::string> rounds = EnumWordRounds(list);
        for (std::size_t round = 0; round < rounds.size(); ++round) {
            ScratchFile file("vellicor-testparm-");
            if (file.ErrorNumber() || file.Write(rounds[round]) || file.Close()) continue;
            std::string failure;
            if (const std::optional<std::string> output = Run({"-s", "-v", file.Path()}, options_.ListLimit, failure))
                learned += EnumWordsPrinted(list, round, *output);
        }
        return learned;
    }

    const std::string& Path() const { return path_; }
    const CatalogueOptions& Options() const { return options_; }

private:
    std::string path_;
    const CatalogueOptions& options_;
    ProgramRunnerFunction runner_;
};

ParameterCatalogue CatalogueOf(const TestparmOutputs& outputs) {
    return MakeCatalogue(outputs.Version, outputs.ParameterList, outputs.Defaults, outputs.EnumWords);
}

// The catalogue of testparm's version: asked of it, then from the cache of that version, else asked of
// testparm and stored; identity, when known, is remembered with the version.
ParameterCatalogue CatalogueOfVersion(const Testparm& testparm, std::optional<CatalogueCache>& cache,
                                      const ProgramIdentity* identity, std::string& note) {
    std::string failure;
    const std::optional<std::string> versionOutput = testparm.Run({"-V"}, testparm.Options().VersionLimit, failure);
    if (!versionOutput) return Fail(note, failure);
    std::string version = ParseVersion(*versionOutput);
    if (version.empty()) return Fail(note, "Samba's testparm (" + testparm.Path() + ") did not tell its version");

    // A new program of a version seen before (a reinstall, a second copy) finds that version's file.
    std::optional<TestparmOutputs> outputs = cache ? cache->Load(version) : std::nullopt;
    ParameterCatalogue catalogue = outputs ? CatalogueOf(*outputs) : ParameterCatalogue();
    bool fresh = false;
    if (catalogue.Empty()) {
        outputs = testparm.AskAll(version, failure);
        if (!outputs) return Fail(note, failure);
        catalogue = CatalogueOf(*outputs);
        if (catalogue.Empty())
            return Fail(note, "Samba's testparm (" + testparm.Path() + ") listed no parameters");
        fresh = true;
    }

    if (cache) {
        int error = fresh ? cache->Store(*outputs) : 0;
        if (!error && identity) error = cache->Remember(*identity, version);
        if (error)
            note = "The parameter cache in " + cache->Folder() + " could not be written (" + std::strerror(error) +
                   "); testparm is asked again at the next start.";
    }
    return catalogue;
}

} // namespace

std::string LocateTestparm(const std::string& given) {
    if (given.find('/') != std::string::npos) return given;
    std::string found = FindOnPath(given.empty() ? "testparm" : given);
    return found.empty() && given.empty() ? "/usr/bin/testparm" : found;
}

ParameterCatalogue LoadParameterCatalogue(const CatalogueOptions& options, std::string& note) {
    note.clear();
    const std::optional<ProgramIdentity> identity = IdentifyProgram(LocateTestparm(options.Testparm));
    if (!identity) return Fail(note, "Samba's testparm was not found");

    const std::string folder = options.CacheFolder.empty() ? DefaultCacheFolder() : options.CacheFolder;
    std::optional<CatalogueCache> cache;
    if (!folder.empty()) cache.emplace(folder);

    // The same program as last time: its version and outputs are known without starting it.
    if (cache)
        if (const std::optional<std::string> version = cache->VersionOf(*identity))
            if (const std::optional<TestparmOutputs> outputs = cache->Load(*version)) {
                ParameterCatalogue catalogue = CatalogueOf(*outputs);
                if (!catalogue.Empty()) return catalogue;
            }

    return CatalogueOfVersion(Testparm(identity->Path, options), cache, &*identity, note);
}

ParameterCatalogue LoadParameterCatalogueOfVersion(const CatalogueOptions& options, std::string& note) {
    note.clear();
    std::optional<CatalogueCache> cache;
    if (!options.CacheFolder.empty()) cache.emplace(options.CacheFolder);
    return CatalogueOfVersion(Testparm(options.Testparm.empty() ? "testparm" : options.Testparm, options), cache,
                              nullptr, note);
}

void InstallCatalogueOfInstalledSamba(std::string& note) {
    InstallParameters(LoadParameterCatalogue(CatalogueOptions{}, note));
}

} // namespace vellicor
