#include "ParameterCatalogue.h"

#include <utility>

#include "ProfileDocument.h"

namespace vellicor {

ParameterCatalogue::ParameterCatalogue(std::string version, std::vector<SambaParameter> parameters)
    : version_(std::move(version)), parameters_(std::move(parameters)) {
    for (std::size_t i = 0; i < parameters_.size(); ++i) byKey_.emplace(NormalKey(parameters_[i].Name), i);
}

const SambaParameter* ParameterCatalogue::Find(std::string_view name) const {
    const auto found = byKey_.find(NormalKey(name));
    return found == byKey_.end() ? nullptr : &parameters_[found->second];
}

const SambaParameter& ParameterCatalogue::PrimaryOf(const SambaParameter& parameter) const {
    if (!parameter.Synonym) return parameter;
    const SambaParameter* primary = Find(parameter.SynonymOf);
    return primary ? *primary : parameter;
}

std::vector<const SambaParameter*> ParameterCatalogue::GroupOf(const SambaParameter& parameter) const {
    const SambaParameter& primary = PrimaryOf(parameter);
    std::vector<const SambaParameter*> group{&primary};
    const std::string key = NormalKey(primary.Name);
    for (const SambaParameter& other : parameters_)
        if (other.Synonym && &other != &primary && NormalKey(other.SynonymOf) == key) group.push_back(&other);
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
    Installed() = std::move(catalogue);
    ++generation;
}

std::uint64_t InstalledParametersGeneration() { return generation; }

} // namespace vellicor
