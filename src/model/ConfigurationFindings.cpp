#include "ConfigurationFindings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "Error.h"
#include "ParameterValues.h"
#include "ProfileFile.h"
#include "ProfileSyntax.h"
#include "RegistryNotice.h"
#include "SambaView.h"

namespace vellicor {

namespace {

const std::string GlobalKey = "global";  // the one form of every spelling of the global section

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The physical lines of a logical line as it stands in the file, without their line ends.
std::vector<std::string> TextsOf(std::string_view bytes) {
    std::vector<std::string> texts;
    ForEachPhysicalText(bytes, [&](std::string_view text) { texts.emplace_back(text); });
    return texts;
}

std::size_t BytesOf(const LogicalLine& line) {
    std::size_t size = 0;
    for (const PhysicalLine& physical : line.lines) size += physical.text.size() + physical.eol.size();
    return size;
}

// A key line the scan has seen, with what a finding about it needs. Its physical lines stay where
// they are in the scanned bytes, and become texts of their own only for a finding.
struct KeyLine {
    int number = 0;
    std::string_view bytes;
    std::string key, value, section;
    std::size_t sharesBefore = 0;  // share headers above it: a global line counts for the shares below it only
    bool globalClass = false;
    bool includeReported = false;
};

// Where a section is first given: its header's line, as spelt there, and its body (the lines up to
// the next header) in the scanned bytes, from line bodyLine on.
struct FirstPart {
    int header = 0;
    std::string spelling;
    const char* body = nullptr;
    const char* bodyEnd = nullptr;
    int bodyLine = 0;
};

Finding About(const KeyLine& line, FindingSeverity severity, std::string message) {
    Finding found;
    found.Severity = severity;
    found.Section = line.section;
    found.Line = line.number;
    found.Message = std::move(message);
    found.Lines = TextsOf(line.bytes);
    found.Key = line.key;
    found.Value = line.value;
    return found;
}

std::string AcceptedText(const SambaParameter& parameter, const std::string& value) {
    std::string accepts = WhatItAccepts(parameter, value);
    return accepts.empty() ? "" : " (it takes " + accepts + ")";
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Keys whose every line counts: a second one is no repetition.
bool EachLineCounts(const std::string& normKey) { return normKey == "include" || normKey == "copy"; }

// The value Samba takes for its registry, as an include's file or the configuration's backend: it
// compares without regard to case.

std::string ShareList(const std::vector<std::string>& shares) {
    std::string list;
    for (const std::string& share : shares) {
        if (IsGlobalName(share)) continue;
        list += (list.empty() ? "[" : ", [") + share + "]";
    }
    return list;
}

class Scan {
public:
    Scan(const ParameterCatalogue& catalogue, const std::vector<std::string>* registryShares)
        : catalogue_(catalogue), registryShares_(registryShares) {}

    // The logical line Line, which begins at line Number and stands at Bytes in the scanned text
    // (Bytes views its lines with their line ends).
    void Take(const LogicalLine& line, int number, std::string_view bytes) {
        if (line.kind == LineKind::Header) Header(line, number, bytes);
        else if (line.kind == LineKind::Key) Key(line, number, bytes);
    }

    std::vector<Finding> Finish(std::string_view scanned) {
        LeaveSection(scanned.data() + scanned.size());
        for (const auto& [line, parameter] : globalsInShares_) GlobalInShare(line, *parameter);
        std::stable_sort(findings_.begin(), findings_.end(),
                         [](const Finding& a, const Finding& b) { return a.Line < b.Line; });
        return std::move(findings_);
    }

private:
    void Header(const LogicalLine& line, int number, std::string_view bytes) {
        LeaveSection(bytes.data());
        section_ = line.name;
        sectionKey_ = IsGlobalName(line.name) ? GlobalKey : line.normName;
        if (sectionKey_ != GlobalKey) ++sharesSeen_;
        const int bodyLine = number + static_cast<int>(line.lines.size());
        const auto [first, isNew] =
            headers_.emplace(sectionKey_, FirstPart{number, line.name, bytes.data() + bytes.size(), nullptr, bodyLine});
        part_ = isNew ? &first->second : nullptr;
        // A second global header is how a file sets global values for the shares after it.
        if (isNew || sectionKey_ == GlobalKey) return;
        Finding found;
        found.Section = section_;
        found.Line = number;
        found.Message = "[" + section_ + "] is given again (first on line " + std::to_string(first->second.header) +
                        "): Samba reads both parts as one section";
        findings_.push_back(std::move(found));
        if (kept_.insert(sectionKey_).second) Replay(first->second);
    }

    // The keys of a share are kept while the scan is in it: most files give each share once, and the
    // keys of all of them would cost several times the file. A share given again reads its first part
    // again, and keeps its keys from then on; the global section's are kept throughout.
    void LeaveSection(const char* end) {
        if (part_) part_->bodyEnd = end;
        part_ = nullptr;
        if (sectionKey_ != GlobalKey && !kept_.count(sectionKey_)) keys_.erase(sectionKey_);
    }

    // The keys of the section's first part, taken as the scan took them, without their findings.
    void Replay(const FirstPart& part) {
        const std::size_t findings = findings_.size(), globalsInShares = globalsInShares_.size();
        const std::string section = section_;
        section_ = part.spelling;
        int number = part.bodyLine;
        const char* at = part.body;
        const std::string_view body(part.body, static_cast<std::size_t>(part.bodyEnd - part.body));
        ForEachLogicalLine(body, [&](LogicalLine&& line) {
            const std::size_t size = BytesOf(line);
            if (line.kind == LineKind::Key) Key(line, number, std::string_view(at, size));
            at += size;
            number += static_cast<int>(line.lines.size());
        });
        section_ = section;
        findings_.resize(findings);
        globalsInShares_.resize(globalsInShares);
    }

    void Key(const LogicalLine& line, int number, std::string_view bytes) {
        KeyLine seen{number, bytes, line.name, line.value, section_, sharesSeen_, false, false};
        const bool inGlobal = sectionKey_ == GlobalKey;
        const SambaParameter* parameter = catalogue_.Empty() ? nullptr : catalogue_.Find(line.name);
        if (!catalogue_.Empty() && !parameter) {
            Unknown(seen);
            return;
        }
        std::string group = line.normName;
        if (parameter) {
            const SambaParameter& primary = catalogue_.PrimaryOf(*parameter);
            group = NormalKey(primary.Name);
            seen.globalClass = primary.Global;
            if (parameter->Deprecated) Deprecated(seen, *parameter);
            if (primary.Global && !inGlobal) {
                globalsInShares_.emplace_back(seen, parameter);
                return;  // ignored by Samba: neither its value nor a second line of it matters
            }
            if (!MeaningOf(catalogue_, *parameter, line.value))
                findings_.push_back(About(seen, FindingSeverity::Error,
                                          Quoted(line.value) + " is not a value of " + Quoted(parameter->Name) +
                                              AcceptedText(*parameter, line.value) +
                                              ": Samba refuses to load the file"));
        }
        if (line.normName == "include") {
            IncludeAfter(seen);
            if (NamesRegistry(line.value)) RegistryIncluded(seen, inGlobal);
            else IncludedFile(seen);
        }
        if (inGlobal && parameter && NormalKey(catalogue_.PrimaryOf(*parameter).Name) == "configbackend" &&
            NamesRegistry(line.value))
            RegistryBackend(seen);
        if (EachLineCounts(line.normName)) return;
        auto& keys = keys_[sectionKey_];
        const auto earlier = keys.find(group);
        if (earlier != keys.end()) Repeated(earlier->second, seen, inGlobal);
        keys[group] = std::move(seen);
    }

    void Unknown(const KeyLine& line) {
        Finding found = About(line, FindingSeverity::Warning,
                              "unknown parameter " + Quoted(line.key) + ": Samba ignores this line");
        // A slip is often made on many lines: each spelling is looked up once.
        auto known = nearest_.find(NormalKey(line.key));
        if (known == nearest_.end())
            known = nearest_.emplace(NormalKey(line.key), NearestKnownName(catalogue_, line.key)).first;
        const std::string& nearest = known->second;
        if (!nearest.empty()) {
            found.Message += "; did you mean " + Quoted(nearest) + "?";
            found.Fix = {FixKind::RenameKey, nearest, "Rename to " + Quoted(nearest)};
        }
        findings_.push_back(std::move(found));
    }

    void Deprecated(const KeyLine& line, const SambaParameter& parameter) {
        Finding found = About(line, FindingSeverity::Warning,
                              Quoted(line.key) + " is deprecated: a later Samba may no longer know it");
        const SambaParameter& primary = catalogue_.PrimaryOf(parameter);
        // A deprecated name of a parameter that is not: the current name says the same.
        if (&primary != &parameter && !primary.Deprecated && !parameter.Inverse)
            found.Fix = {FixKind::RenameKey, primary.Name, "Rename to " + Quoted(primary.Name)};
        findings_.push_back(std::move(found));
    }

    // The earlier line of a key set again: dead, except a per-share value of the global section that a
    // share between the two lines still takes.
    void Repeated(const KeyLine& earlier, const KeyLine& later, bool inGlobal) {
        if (inGlobal && !later.globalClass && earlier.sharesBefore != later.sharesBefore) return;
        std::string message = Quoted(earlier.key) + " is set again on line " + std::to_string(later.number);
        if (NormalKey(earlier.key) != NormalKey(later.key)) message += " as " + Quoted(later.key);
        Finding found = About(earlier, FindingSeverity::Warning, message + ": this line has no effect");
        found.Fix = {FixKind::RemoveLine, "", "Remove this line"};
        findings_.push_back(std::move(found));
    }

    // The section's keys so far, which the included file may set again.
    void IncludeAfter(const KeyLine& include) {
        for (auto& [group, line] : keys_[sectionKey_]) {
            if (line.includeReported) continue;
            line.includeReported = true;
            findings_.push_back(About(line, FindingSeverity::Warning,
                                      Quoted(line.key) + " may be overridden by the include on line " +
                                          std::to_string(include.number) + " (" + include.value + ")"));
        }
    }

    // An include whose file Samba cannot read there and then: it reads nothing in its place.
    void IncludedFile(const KeyLine& include) {
        if (include.value.empty()) return;
        switch (IncludeTargetState(include.value)) {
        case IncludeState::Missing:
            findings_.push_back(About(include, FindingSeverity::Warning,
                                      "the included file " + Quoted(include.value) +
                                          " does not exist or cannot be read: Samba reads nothing in its place"));
            break;
        case IncludeState::DependsOnClient:
            findings_.push_back(About(include, FindingSeverity::Warning,
                                      "the included file " + Quoted(include.value) +
                                          " depends on the client (a %-substitution): which file Samba reads is "
                                          "known only when a client connects"));
            break;
        default: break;
        }
    }

    void RegistryIncluded(const KeyLine& include, bool inGlobal) {
        if (!inGlobal) {
            findings_.push_back(About(include, FindingSeverity::Warning,
                                      "\"include = registry\" has effect only in [global]: Samba ignores it here"));
            return;
        }
        std::string message = "the settings of Samba's registry (net conf) are merged here: its [global] "
                              "settings in place of this line, its shares after the file's";
        if (registryShares_) {
            const std::string shares = ShareList(*registryShares_);
            message += shares.empty() ? "; the registry holds no shares" : "; the registry's shares: " + shares;
        }
        findings_.push_back(About(include, FindingSeverity::Warning, std::move(message)));
    }

    void RegistryBackend(const KeyLine& line) {
        std::string message = "Samba reads its configuration from its registry (net conf): it drops what it read "
                              "before this line and ignores every line after line " + std::to_string(line.number);
        if (registryShares_) {
            const std::string shares = ShareList(*registryShares_);
            message += shares.empty() ? "; the registry holds no shares" : "; the registry's shares: " + shares;
        }
        findings_.push_back(About(line, FindingSeverity::Warning, std::move(message)));
    }

    void GlobalInShare(const KeyLine& line, const SambaParameter& parameter) {
        Finding found = About(line, FindingSeverity::Warning,
                              Quoted(line.key) + " is a global parameter: Samba ignores it in a share");
        const auto& globals = keys_[GlobalKey];
        const auto set = globals.find(NormalKey(catalogue_.PrimaryOf(parameter).Name));
        if (set == globals.end()) {
            found.Message += "; it belongs in [global]";
            found.Fix = {FixKind::MoveToGlobal, "", "Move to [global]"};
        } else {
            found.Message += "; [global] sets it on line " + std::to_string(set->second.number);
            found.Fix = {FixKind::RemoveLine, "", "Remove this line"};
        }
        findings_.push_back(std::move(found));
    }

    const ParameterCatalogue& catalogue_;
    const std::vector<std::string>* registryShares_;
    std::string section_ = GlobalKey;  // lines before the first header are the global section's
    std::string sectionKey_ = GlobalKey;
    std::size_t sharesSeen_ = 0;
    std::unordered_map<std::string, FirstPart> headers_;  // by the section's compared form
    FirstPart* part_ = nullptr;  // the section's first part while the scan is in it
    std::unordered_set<std::string> kept_;  // shares given more than once
    // By section (the one the scan is in, the global section and those in kept_), then by parameter
    // (its primary): the last line seen; ordered, so findings come in one order.
    std::unordered_map<std::string, std::map<std::string, KeyLine>> keys_;
    std::vector<std::pair<KeyLine, const SambaParameter*>> globalsInShares_;
    std::unordered_map<std::string, std::string> nearest_;
    std::vector<Finding> findings_;
};

std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The section (as spelt) of each line Lines names, counted from 1: one pass over the file, and a text
// for those lines alone, not one for every line of it.
std::unordered_map<int, std::string> SectionsOfLines(std::string_view bytes, const std::vector<int>& lines) {
    std::unordered_map<int, std::string> sections;
    if (lines.empty()) return sections;  // most checks name no line: the file is not read again
    std::vector<int> wanted(lines);
    std::sort(wanted.begin(), wanted.end());
    auto next = wanted.begin();
    std::string section = GlobalKey;
    int number = 1;
    ForEachLogicalLine(bytes, [&](LogicalLine&& line) {
        if (line.kind == LineKind::Header) section = line.name;
        number += static_cast<int>(line.lines.size());
        for (; next != wanted.end() && *next < number; ++next)
            if (*next > 0) sections.emplace(*next, section);
    });
    return sections;
}

// Whether one of our findings already tells what testparm's message tells.
bool Covered(const CheckMessage& message, const std::vector<Finding>& own) {
    const std::string text = Lower(message.Text);
    for (const Finding& found : own) {
        if (message.Line > 0 && found.Line == message.Line) return true;
        // Some messages name a key without quotes or a line ("Invalid octal number create mask").
        if (message.Line == 0 && found.Severity == FindingSeverity::Error && !found.Key.empty() &&
            text.find(Lower(found.Key)) != std::string::npos)
            return true;
    }
    return false;
}

std::string WithoutWarningWord(std::string text) {
    if (text.rfind("WARNING: ", 0) == 0) text.erase(0, 9);
    return text;
}

std::string Joined(const std::vector<PhysicalLine>& lines) {
    std::string bytes;
    for (const PhysicalLine& line : lines) bytes += line.text + line.eol;
    return bytes;
}

// The key's span in the first line of a key line: from its first character to its last before "=".
std::string Renamed(const std::string& text, const std::string& newKey) {
    const std::size_t begin = SkipBlanks(text, 0);
    const std::size_t equals = text.find('=', begin);
    std::size_t end = equals == std::string::npos ? text.size() : equals;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(0, begin) + newKey + text.substr(end);
}

} // namespace

std::vector<Finding> FindingsOf(std::string_view Bytes, const ParameterCatalogue& Catalogue,
                                const std::vector<std::string>* RegistryShares) {
    Scan scan(Catalogue, RegistryShares);
    int number = 1;
    const char* at = Bytes.data();
    ForEachLogicalLine(Bytes, [&](LogicalLine&& line) {
        const std::size_t size = BytesOf(line);
        scan.Take(line, number, std::string_view(at, size));
        at += size;
        number += static_cast<int>(line.lines.size());
    });
    return scan.Finish(Bytes);
}

namespace {

// The line of the first [global] Key (its normal name) that names the registry; 0 when none does.
int FirstGlobalLineNamingRegistry(std::string_view Bytes, std::string_view Key) {
    int number = 1, found = 0;
    bool inGlobal = true;
    ForEachLogicalLine(Bytes, [&](LogicalLine&& line) {
        if (line.kind == LineKind::Header) inGlobal = IsGlobalName(line.name);
        else if (!found && inGlobal && line.kind == LineKind::Key && line.normName == Key && NamesRegistry(line.value))
            found = number;
        number += static_cast<int>(line.lines.size());
    });
    return found;
}

} // namespace

int RegistryBackendLine(std::string_view Bytes) { return FirstGlobalLineNamingRegistry(Bytes, "configbackend"); }

int RegistryIncludeLine(std::string_view Bytes) { return FirstGlobalLineNamingRegistry(Bytes, "include"); }

std::vector<Finding> MergedWithTestparm(std::vector<Finding> Own, const ConfigurationCheck& Check,
                                        std::string_view Bytes) {
    if (Check.Skipped) return Own;
    std::vector<int> named;
    for (const auto* messages : {&Check.Errors, &Check.Warnings})
        for (const CheckMessage& message : *messages) named.push_back(message.Line);
    const std::unordered_map<int, std::string> sections = SectionsOfLines(Bytes, named);
    std::vector<Finding> merged;
    auto take = [&](const std::vector<CheckMessage>& messages, FindingSeverity severity) {
        for (const CheckMessage& message : messages) {
            if (Covered(message, Own)) continue;
            Finding found;
            found.Severity = severity;
            found.Line = message.Line;
            if (const auto section = sections.find(message.Line); section != sections.end())
                found.Section = section->second;
            found.Message = "testparm: " + WithoutWarningWord(message.Text);
            merged.push_back(std::move(found));
        }
    };
    take(Check.Errors, FindingSeverity::Error);
    take(Check.Warnings, FindingSeverity::Warning);
    merged.insert(merged.end(), std::make_move_iterator(Own.begin()), std::make_move_iterator(Own.end()));
    std::stable_sort(merged.begin(), merged.end(), [](const Finding& a, const Finding& b) { return a.Line < b.Line; });
    return merged;
}

std::string NearestKnownName(const ParameterCatalogue& Catalogue, std::string_view Key) {
    const std::string folded = NormalKey(Key);
    // A slip is one or two letters in a name; a shorter name allows fewer.
    const std::size_t allowed = std::clamp<std::size_t>(folded.size() / 4, 1, 2);
    const SambaParameter* best = nullptr;
    std::size_t bestDistance = allowed + 1, bestLengthGap = 0;
    for (const SambaParameter& parameter : Catalogue.All()) {
        const std::string name = NormalKey(parameter.Name);
        const std::size_t gap = name.size() > folded.size() ? name.size() - folded.size() : folded.size() - name.size();
        if (gap > allowed) continue;
        const std::size_t distance = EditDistance(folded, name);
        // Of equally near names, one of the same length: a letter typed wrong rather than left out.
        if (distance < bestDistance || (distance == bestDistance && best && gap < bestLengthGap)) {
            best = &parameter;
            bestDistance = distance;
            bestLengthGap = gap;
        }
    }
    return best ? best->Name : "";
}

const Finding* FindAgain(const std::vector<Finding>& Now, const Finding& Then) {
    const Finding* nearest = nullptr;
    for (const Finding& found : Now) {
        if (found.Fix.Kind != Then.Fix.Kind || found.Fix.NewKey != Then.Fix.NewKey || found.Section != Then.Section ||
            found.Lines != Then.Lines)
            continue;
        if (!nearest || std::abs(found.Line - Then.Line) < std::abs(nearest->Line - Then.Line)) nearest = &found;
    }
    return nearest;
}

void ApplyFindingFix(const std::string& FileName, const Finding& Found) {
    if (Found.Fix.Kind == FixKind::None || Found.Line <= 0 || Found.Lines.empty())
        throw Error("The problem on line " + std::to_string(Found.Line) + " of " + FileName + " has no fix.");
    if (Found.Fix.Kind == FixKind::MoveToGlobal) {
        std::string why = WhyNotReadable(Found.Key, Found.Value);
        if (why.empty() && !ProfileFile(FileName).ReadValue(GlobalKey, Found.Key)) why = WhyNotNewKey(Found.Key);
        if (!why.empty()) throw Error(why);
    }
    ProfileFile profile(FileName);
    profile.RewriteText([&](const std::string& text) {
        std::vector<PhysicalLine> lines = PhysicalLinesOf(text);
        const std::size_t first = static_cast<std::size_t>(Found.Line - 1);
        bool same = first + Found.Lines.size() <= lines.size();
        for (std::size_t i = 0; same && i < Found.Lines.size(); ++i) same = lines[first + i].text == Found.Lines[i];
        if (!same)
            throw Error("Line " + std::to_string(Found.Line) + " of " + FileName +
                        " changed since its problems were listed; nothing was changed.");
        if (Found.Fix.Kind == FixKind::RenameKey)
            lines[first].text = Renamed(lines[first].text, Found.Fix.NewKey);
        else
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first),
                        lines.begin() + static_cast<std::ptrdiff_t>(first + Found.Lines.size()));
        return Joined(lines);
    });
    if (Found.Fix.Kind == FixKind::MoveToGlobal) profile.WriteString(GlobalKey, Found.Key, Found.Value);
    profile.UpdateFile();
}

} // namespace vellicor
