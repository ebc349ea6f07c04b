/*
 * Indexes the parameters by normalised name when a catalogue is built, and answers lookups with
 * pointers and references into its own vector. A synonym finds its primary through that index,
 * while a second index lists the synonyms of each primary. One process-wide catalogue is replaced
 * as a whole, which also raises the generation.
 */
#include "ParameterCatalogue.h"

#include <utility>

#include "ProfileDocument.h"

namespace vellicor {

std::size_t ParameterCatalogue::KeyHasher::operator()(std::string_view key) const { return KeyHash(key); }

bool ParameterCatalogue::KeyEqual::operator()(std::string_view a, std::string_view b) const { return SameKey(a, b); }

ParameterCatalogue::ParameterCatalogue(std::string version, std::vector<SambaParameter> parameters)
    : version_(std::move(version)), parameters_(std::move(parameters)) {
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        // When two names normalise alike, emplace keeps the first.
        byKey_.emplace(NormalKey(parameters_[i].Name), i);
        if (parameters_[i].Synonym) synonymsOf_[NormalKey(parameters_[i].SynonymOf)].push_back(i);
    }
}

const SambaParameter* ParameterCatalogue::Find(std::string_view name) const {
    const auto found = byKey_.find(name);
    return found == byKey_.end() ? nullptr : &parameters_[found->second];
}

const SambaParameter& ParameterCatalogue::PrimaryOf(const SambaParameter& parameter) const {
    if (!parameter.Synonym) return parameter;
    const SambaParameter* primary = Find(parameter.SynonymOf);
    // A synonym whose primary is not listed stands for itself.
    return primary ? *primary : parameter;
}

std::vector<const SambaParameter*> ParameterCatalogue::GroupOf(const SambaParameter& parameter) const {
    const SambaParameter& primary = PrimaryOf(parameter);
    std::vector<const SambaParameter*> group{&primary};
    const auto synonyms = synonymsOf_.find(std::string_view(primary.Name));
    if (synonyms == synonymsOf_.end()) return group;
    for (const std::size_t synonym : synonyms->second)
        if (&parameters_[synonym] != &primary) group.push_back(&parameters_[synonym]);
    return group;
}

namespace {

std::uint64_t generation = 0;

ParameterCatalogue& Installed() {
    static ParameterCatalogue catalogue;
    return catalogue;
}

} // namespace

const ParameterCatalogue& InstalledParameters() { return Installed(); }

void InstallParameters(ParameterCatalogue catalogue) {
    // Pointers into the previous catalogue's parameters must not be used after this, so holders
    // compare the generation and look them up again.
    Installed() = std::move(catalogue);
    ++generation;
}

std::uint64_t InstalledParametersGeneration() { return generation; }

} // namespace vellicor
