// Generated files: random files of realistic and awkward lines (odd headers, keys with blanks, values
// holding "#", ";", "=" and "\", continuations, comments, every kind of line end, NUL and high bytes)
// keep the profile engine's promises: an unchanged file is written back byte for byte, and each write
// changes only the lines it must while every other key reads as before. Seeds are fixed, so a failure
// names the case that shows it.
#include "storage_fixture.h"

#include <algorithm>
#include <functional>
#include <map>

#include "ProfileDocument.h"
#include "RandomPicks.h"
#include "SectionListing.h"

namespace vellicor {
namespace {

using testing::ReadBytes;
using testing::TempFolderTest;
using namespace std::string_literals;

constexpr unsigned CaseCount = 80;

// ---- the generator --------------------------------------------------------------------------------

class FileGenerator : public testfiles::RandomPicks {
public:
    using RandomPicks::RandomPicks;

    std::string Blanks() {
        static const std::string pool[] = {"", "", " ", "   ", "\t", " \t ", "\t\t", "\f"};
        return Pick(pool);
    }
    std::string SectionName() {
        static const std::string pool[] = {"global", "GLOBAL", "homes", "Homes", "printers", "print$",
                                           "data", "Data Share", "data  share", "x", "caf\xc3\xa9",
                                           "a\0b"s, "A\rB"};
        return Pick(pool);
    }
    std::string KeyName() {
        static const std::string pool[] = {"path",  "Path",      "read only", "readonly", "READ  ONLY",
                                           "comment", "valid users", "validusers", "x",   "log\tlevel",
                                           "k\0y"s,   "w\xffz", "\rpath\r", "p\ra\tth"};
        return Pick(pool);
    }
    std::string Value() {
        static const std::string pool[] = {"/srv/data", "yes", "a # not a comment", "; nor this", "a=b=c",
                                           "\\\\server\\share", "%S", "\xff\xfe\x80", "nul\0inside"s,
                                           "two  blanks", "x\ry", "[not a header]", ""};
        std::string value = Pick(pool);
        if (OneIn(3)) value += " " + Pick(pool);
        return value;
    }
    std::string Header() {
        static const std::string trailers[] = {"", "", " # why", " ; note", "junk", " \\"};
        return Blanks() + "[" + Blanks() + SectionName() + Blanks() + "]" + Pick(trailers);
    }
    // The physical lines of one key, continued onto further lines now and then.
    std::vector<std::string> KeyLines() {
        std::vector<std::string> lines{Blanks() + KeyName() + Blanks() + "=" + Blanks() + Value() + Blanks()};
        while (OneIn(5)) {
            static const std::string joins[] = {" \\", "\\", "\\  ", " \\\t"};
            lines.back() += Pick(joins);
            lines.push_back(Blanks() + Value() + Blanks());
        }
        return lines;
    }
    std::string Comment() {
        static const std::string pool[] = {"# comment", "; path = /commented", "   # x = 1", "#", ";",
                                           "# ends in a backslash \\", "\t; [not a header]"};
        return Pick(pool);
    }
    std::string OtherLine() {
        static const std::string pool[] = {"just words", "= no key", "[unclosed", "  ]", "\xc3\xa9\xff",
                                           "dangling \\", "\\", "\tpath = /open \\ "};
        return Pick(pool);
    }
    std::string LineEnd(const std::string& usual) {
        static const std::string pool[] = {"\n", "\r\n", "\r\r\n"};
        return OneIn(12) ? Pick(pool) : usual;
    }

    // Lines of any kind, headers included; the first header comes after a few lines now and then.
    std::string File() {
        static const std::string ends[] = {"\n", "\r\n", "\r\r\n"};
        const std::string usual = Pick(ends);
        std::vector<std::string> lines;
        const size_t count = Below(30);
        for (size_t i = 0; i < count; ++i) {
            const size_t kind = Below(i == 0 ? 12 : 10);
            if (kind < 4) {
                for (auto& line : KeyLines()) lines.push_back(std::move(line));
            } else if (kind < 6 || kind >= 10) {
                lines.push_back(Header());
            } else if (kind == 6) {
                lines.push_back(Comment());
            } else if (kind == 7) {
                lines.push_back(Blanks());
            } else if (kind == 8) {
                lines.push_back(OtherLine());
            } else {
                lines.push_back(Blanks() + Comment());
            }
        }
        std::string bytes;
        for (size_t i = 0; i < lines.size(); ++i) {
            bytes += lines[i];
            if (i + 1 < lines.size() || !OneIn(4)) bytes += LineEnd(usual);
        }
        return bytes;
    }
};

// ---- a plain reading of a file, to tell which lines belong to which key ---------------------------

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string Trimmed(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && Blank(text[begin])) ++begin;
    while (end > begin && Blank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string Folded(const std::string& name) {
    std::string folded;
    for (char c : name)
        if (!Blank(c)) folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return folded;
}

std::string Lower(const std::string& name) {
    std::string lower;
    for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return lower;
}

// A section name as compared: any spelling of "global" or "globals" (case and blanks aside) is the
// global section; other names untrimmed, runs of blanks folded to their first, lower case (the
// generator's names hold no non-ASCII letter that has another case).
std::string Section(const std::string& name) {
    if (Folded(name) == "global" || Folded(name) == "globals") return "global";
    std::string folded;
    for (char c : name)
        if (!(Blank(c) && !folded.empty() && Blank(folded.back()))) folded += c;
    return Lower(folded);
}

// "[" and the compared name: the start of the keys the reads are filed under. Built by appending,
// since GCC 12 warns falsely (-Wrestrict) on "[" + a temporary string when optimising.
std::string Opening(const std::string& name) {
    std::string opening = "[";
    opening += Section(name);
    return opening;
}

struct Line {
    std::string text, eol;
    std::string section; // as compared (see Section)
    std::string key;     // as compared, for every physical line of a key; empty otherwise
    bool header = false;
    std::string name;    // a header's name
    bool joins = false;  // of a line that is no comment or blank line, which goes on when it ends in "\"
};

std::vector<Line> LinesOf(const std::string& bytes) {
    std::vector<Line> lines;
    for (size_t start = 0; start < bytes.size();) {
        const size_t feed = bytes.find('\n', start);
        const size_t stop = feed == std::string::npos ? bytes.size() : feed + 1;
        size_t textEnd = feed == std::string::npos ? bytes.size() : feed;
        while (feed != std::string::npos && textEnd > start && bytes[textEnd - 1] == '\r') --textEnd;
        lines.push_back({bytes.substr(start, textEnd - start), bytes.substr(textEnd, stop - textEnd), "", "", false, ""});
        start = stop;
    }
    std::string section = "global"; // the lines before the first header are global ones
    for (size_t i = 0; i < lines.size();) {
        const std::string first = Trimmed(lines[i].text);
        lines[i].section = section;
        if (first.empty() || first[0] == '#' || first[0] == ';') {
            ++i;
            continue;
        }
        // Any other line ending in "\" takes the next one with it, a header too; the joined text decides.
        std::string joined = lines[i].text.substr(lines[i].text.find(first[0]));
        size_t last = i;
        for (;;) {
            const std::string end = Trimmed(joined + (lines[last].eol.empty() ? "" : lines[last].eol.substr(0, lines[last].eol.size() - 1)));
            if (lines[last].eol.empty() || end.empty() || end.back() != '\\') break;
            joined = joined.substr(0, joined.find_last_of('\\'));
            if (last + 1 == lines.size()) break;
            joined += lines[++last].text;
        }
        std::string key;
        const size_t close = joined.find(']');
        if (joined[0] == '[' && close != std::string::npos) {
            section = Section(joined.substr(1, close - 1));
            lines[i].header = true;
            lines[i].name = joined.substr(1, close - 1);
        } else if (joined[0] != '\0') {
            const size_t equals = joined.find('=');
            if (equals != std::string::npos && equals < joined.find('\0')) key = Folded(joined.substr(0, equals));
        }
        for (size_t j = i; j <= last; ++j) {
            lines[j].section = section;
            lines[j].key = key;
            lines[j].joins = true;
        }
        i = last + 1;
    }
    return lines;
}

// The lines outside one key's lines (every line when key is empty), with their line ends.
std::vector<std::string> LinesOutside(const std::string& bytes, const std::string& section, const std::string& key) {
    std::vector<std::string> kept;
    for (const Line& line : LinesOf(bytes))
        if (key.empty() || line.section != Section(section) || line.key != Folded(key))
            kept.push_back(line.text + line.eol);
    return kept;
}

// ---- the engine's view of a file ------------------------------------------------------------------

// Every section's name, keys and values as the engine reads them, with the named section and key and
// a few absent names among them.
std::map<std::string, std::string> ReadsOf(ProfileFile& profile, const std::string& section, const std::string& key) {
    std::map<std::string, std::string> reads;
    std::vector<std::string> sections;
    profile.ReadSections(sections);
    sections.insert(sections.end(), {section, "absent"});
    for (const auto& name : sections) {
        std::vector<std::string> keys;
        profile.ReadSection(name, keys);
        std::string count = "(";  // appended, for the same false warning as Opening's
        count += std::to_string(keys.size());
        reads[Opening(name) + "]"] = count + ")";
        keys.insert(keys.end(), {key, "absent"});
        for (const auto& k : keys) reads[Opening(name) + "] " + Folded(k)] = profile.ReadString(name, k, "<absent>");
    }
    return reads;
}

std::map<std::string, std::string> Without(std::map<std::string, std::string> reads, const std::string& section,
                                           const std::string& key = "") {
    const std::string prefix = Opening(section) + "]";
    for (auto at = reads.begin(); at != reads.end();)
        if (at->first == prefix || at->first == prefix + " " + Folded(key) ||
            (key.empty() && at->first.rfind(prefix + " ", 0) == 0))
            at = reads.erase(at);
        else
            ++at;
    return reads;
}

// What the server reads for a written value: up to a NUL byte, trimmed, one closing "\" dropped, each
// run of blanks read as its first blank.
std::string AsRead(const std::string& value) {
    std::string read = Trimmed(value.substr(0, value.find('\0')));
    if (!read.empty() && read.back() == '\\') read = Trimmed(read.substr(0, read.size() - 1));
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    std::string folded;
    for (size_t i = 0; i < read.size(); ++i)
        if (!blank(read[i]) || i == 0 || !blank(read[i - 1])) folded += read[i];
    return folded;
}

class GeneratedProfile : public TempFolderTest {
protected:
    // Hundreds of flushes, each synced to disk: in memory where the system offers it, they stay fast.
    void SetUp() override {
        std::string pattern = "/dev/shm/vellicor-generated-XXXXXX";
        if (::access("/dev/shm", W_OK) == 0 && ::mkdtemp(pattern.data()))
            folder_ = pattern;
        else
            TempFolderTest::SetUp();
    }

    // Each case: a fresh file of these bytes, one change, the flush; then the file on disk must read
    // as the cache did before it was forgotten.
    using Reads = std::map<std::string, std::string>;
    struct Outcome {
        std::string before, after;
        Reads readsBefore, readsAfter;
        Reads readsClosed; // of a file ending in an open "\" line: its reads once the line is closed
    };

    // The reads of the keys a change must not touch are as before; a key on a last line that ends in "\"
    // and no line end may instead read as the server reads it once a line follows (without the "\").
    static ::testing::AssertionResult ReadsKept(const Outcome& outcome, const std::function<Reads(Reads)>& untouched) {
        const Reads after = untouched(outcome.readsAfter);
        if (after == untouched(outcome.readsBefore) ||
            (!outcome.readsClosed.empty() && after == untouched(outcome.readsClosed)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "reads after: " << ::testing::PrintToString(after)
                                             << "\nreads before: " << ::testing::PrintToString(untouched(outcome.readsBefore));
    }

    template <typename Change>
    Outcome Apply(const std::string& bytes, Change change, const std::string& section = "",
                  const std::string& key = "") {
        Outcome outcome{bytes, "", {}, {}, {}};
        const auto lines = LinesOf(bytes);
        if (!lines.empty() && lines.back().eol.empty() && !Trimmed(lines.back().text).empty() &&
            Trimmed(lines.back().text).back() == '\\') {
            ProfileFile closed(FileWith("closed.conf", bytes + "\n"));
            outcome.readsClosed = ReadsOf(closed, section, key);
        }
        const std::string path = FileWith("gen.conf", bytes);
        ProfileFile profile(path);
        outcome.readsBefore = ReadsOf(profile, section, key);
        change(profile);
        outcome.readsAfter = ReadsOf(profile, section, key);
        profile.UpdateFile();
        outcome.after = ReadBytes(path);
        ProfileFile::ForgetFile(path);
        EXPECT_EQ(ReadsOf(profile, section, key), outcome.readsAfter) << "the file on disk reads otherwise than the cache: " << Shown(outcome.after);
        ProfileFile::ForgetFile(path);
        return outcome;
    }

    static std::string Shown(const std::string& bytes) { return ::testing::PrintToString(bytes); }
};

// The header names of a section as they stand in the file, once each.
std::vector<std::string> SpellingsOf(const std::string& bytes, const std::string& section) {
    std::vector<std::string> spellings;
    for (const Line& line : LinesOf(bytes))
        if (line.header && line.section == Section(section) &&
            std::find(spellings.begin(), spellings.end(), line.name) == spellings.end())
            spellings.push_back(line.name);
    return spellings;
}

// Whether WriteString must refuse the pair: Samba could not read it back as written.
bool Refused(const std::string& key, const std::string& value) {
    const std::string k = Trimmed(key), v = Trimmed(value);
    return value.find_first_of("\r\n\x1a"s + '\0') != std::string::npos || (!v.empty() && v.back() == '\\') ||
           k.empty() || k.find_first_of("\n\x1a="s + '\0') != std::string::npos || k[0] == '[' || k[0] == '#' ||
           k[0] == ';' || k.back() == '\\'; // none of the generator's keys is held in the file starting so
}

TEST_F(GeneratedProfile, UnchangedFileIsWrittenBackByteForByte) {
    for (unsigned seed = 1; seed <= CaseCount; ++seed) {
        FileGenerator gen(seed);
        const std::string bytes = gen.File();
        ASSERT_EQ(ProfileDocument::Parse(bytes).Serialize(), bytes) << "seed " << seed;
        // Renaming a section to its own name makes the engine write the whole file out.
        std::string name;
        const auto outcome = Apply(bytes, [&](ProfileFile& p) {
            std::vector<std::string> sections;
            p.ReadSections(sections);
            if (sections.empty()) return;
            name = sections.front();
            // Global keys before the first header have no header to rename.
            EXPECT_EQ(p.RenameSection(name, name), !SpellingsOf(bytes, name).empty()) << "seed " << seed;
        });
        EXPECT_EQ(outcome.readsAfter, outcome.readsBefore) << "seed " << seed << " " << Shown(bytes);
        if (SpellingsOf(bytes, name).size() <= 1) {
            EXPECT_EQ(outcome.after, bytes) << "seed " << seed;
        }
    }
}

TEST_F(GeneratedProfile, WriteStringChangesOnlyThatKeysLines) {
    for (unsigned seed = 1; seed <= CaseCount; ++seed) {
        FileGenerator gen(seed);
        const std::string bytes = gen.File();
        const std::string section = gen.SectionName(), key = gen.KeyName(), value = gen.Blanks() + gen.Value() +
                                                                                 (gen.OneIn(6) ? "\\" : "") +
                                                                                 gen.Blanks();
        const std::string where = "seed " + std::to_string(seed) + " " + Shown(bytes) + " [" + section + "] " +
                                  Shown(key) + " = " + Shown(value);
        if (Refused(key, value)) {
            const auto refused = Apply(bytes, [&](ProfileFile& p) { EXPECT_THROW(p.WriteString(section, key, value), Error) << where; });
            EXPECT_EQ(refused.after, bytes) << where;
            continue;
        }
        const auto outcome = Apply(bytes, [&](ProfileFile& p) { p.WriteString(section, key, value); }, section, key);
        EXPECT_EQ(outcome.readsAfter.at(Opening(section) + "] " + Folded(key)), AsRead(value)) << where;
        EXPECT_TRUE(ReadsKept(outcome, [&](Reads r) { return Without(r, section, key); })) << where;

        std::vector<std::string> before = LinesOutside(bytes, section, key);
        std::vector<std::string> after = LinesOutside(outcome.after, section, key);
        // Allowed besides the key's own lines: a line end for a last line that had none, and for a new
        // section its header after one blank line.
        if (!before.empty() && !after.empty() && before.size() <= after.size() &&
            after[before.size() - 1].rfind(before.back(), 0) == 0)
            before.back() = after[before.size() - 1];
        if (outcome.readsBefore.at(Opening(section) + "]") == "(0)" && SpellingsOf(bytes, section).empty()) {
            // At the end after a blank line; a global one before the first header, a blank line after it.
            const auto header = std::find_if(after.begin(), after.end(), [&](const std::string& line) {
                return line.rfind("[" + section + "]", 0) == 0;
            });
            ASSERT_NE(header, after.end()) << where;
            const size_t at = size_t(header - after.begin());
            after.erase(header);
            if (after.size() > before.size()) {
                auto blank = [&](size_t i) { return i < after.size() && after[i].find_first_not_of(" \t\r\n") == std::string::npos; };
                const size_t line = blank(at) && at + 1 < after.size() ? at : at - 1;
                EXPECT_TRUE(blank(line)) << where;
                after.erase(after.begin() + long(line));
            }
        }
        const bool sealed = !LinesOf(bytes).empty() && !Trimmed(LinesOf(bytes).back().text).empty() &&
                            Trimmed(LinesOf(bytes).back().text).back() == '\\';
        if (!sealed) {
            EXPECT_EQ(after, before) << where << "\nafter: " << Shown(outcome.after);
        }
    }
}

TEST_F(GeneratedProfile, DeleteKeyRemovesOnlyThatKeysLines) {
    for (unsigned seed = 1; seed <= CaseCount; ++seed) {
        FileGenerator gen(seed);
        const std::string bytes = gen.File();
        const std::string section = gen.SectionName(), key = gen.KeyName();
        const auto outcome = Apply(bytes, [&](ProfileFile& p) { p.DeleteKey(section, key); }, section, key);
        const std::string where = "seed " + std::to_string(seed) + " " + Shown(bytes) + " [" + section + "] " +
                                  Shown(key);
        EXPECT_EQ(outcome.readsAfter.at(Opening(section) + "] " + Folded(key)), "<absent>") << where;
        EXPECT_TRUE(ReadsKept(outcome, [&](Reads r) { return Without(r, section, key); })) << where;
        EXPECT_EQ(LinesOutside(outcome.after, section, key), LinesOutside(bytes, section, key)) << where;
    }
}

TEST_F(GeneratedProfile, RenameAndSectionLinesKeepBodiesExactly) {
    for (unsigned seed = 1; seed <= CaseCount; ++seed) {
        FileGenerator gen(seed);
        const std::string bytes = gen.File();
        const std::string where = "seed " + std::to_string(seed) + " " + Shown(bytes);
        std::vector<std::string> sections, all;
        ProfileFile(FileWith("gen.conf", bytes)).ReadSections(all);
        // The global section (whose keys before the first header stay global) has tests of its own.
        for (const auto& name : all)
            if (Section(name) != "global") sections.push_back(name);
        if (sections.empty()) continue;
        const std::string from = sections[gen.Below(sections.size())];
        const std::string to = sections[gen.Below(sections.size())];
        std::vector<std::string> body;

        // Renamed to a name no section has: the same lines under another header.
        auto outcome = Apply(bytes, [&](ProfileFile& p) {
            body = p.ReadSectionLines(from);
            EXPECT_TRUE(p.RenameSection(from, "Renamed"));
            EXPECT_EQ(p.ReadSectionLines("renamed"), body) << where;
            EXPECT_TRUE(p.ReadSectionLines(from).empty()) << where;
        });
        EXPECT_EQ(LinesOf(outcome.after).size(), LinesOf(bytes).size()) << where;
        // Written elsewhere, a last line ending in "\" is followed by an empty line.
        std::vector<std::string> closedBody = body;
        std::string bodyText;
        for (const auto& line : body) bodyText += line + "\n";
        if (!body.empty() && LinesOf(bodyText).back().joins) {
            // Each closing "\" takes one line.
            std::string end = Trimmed(body.back());
            while (!end.empty() && end.back() == '\\') {
                closedBody.push_back("");
                end = Trimmed(end.substr(0, end.size() - 1));
            }
        }

        // Written back onto itself: nothing read changes.
        outcome = Apply(bytes, [&](ProfileFile& p) {
            p.WriteSectionLines(from, p.ReadSectionLines(from));
            EXPECT_EQ(p.ReadSectionLines(from), closedBody) << where;
        });
        EXPECT_TRUE(ReadsKept(outcome, [](Reads r) { return r; })) << where;

        // Copied over another section and erased, as renaming onto a taken name does.
        outcome = Apply(bytes, [&](ProfileFile& p) {
            p.WriteSectionLines(to, body);
            EXPECT_EQ(p.ReadSectionLines(to), closedBody) << where << " onto [" << to << "]";
            if (Section(to) != Section(from)) p.EraseSection(from);
        }, to);
        EXPECT_TRUE(ReadsKept(outcome, [&](Reads r) { return Without(Without(r, to), from); }))
            << where << " onto [" << to << "]";
        for (const auto& [name, read] : outcome.readsBefore)
            if (name.rfind(Opening(from) + "] ", 0) == 0 && outcome.readsClosed.empty()) {
                EXPECT_EQ(outcome.readsAfter.at(Opening(to) + name.substr(Opening(from).size())), read) << where;
            }
    }
}

TEST_F(GeneratedProfile, EraseSectionLeavesOtherSectionsAsTheyRead) {
    for (unsigned seed = 1; seed <= CaseCount; ++seed) {
        FileGenerator gen(seed);
        const std::string bytes = gen.File();
        const std::string section = gen.SectionName();
        const auto outcome = Apply(bytes, [&](ProfileFile& p) { p.EraseSection(section); }, section);
        const std::string where = "seed " + std::to_string(seed) + " " + Shown(bytes) + " [" + section + "]";
        EXPECT_TRUE(ReadsKept(outcome, [&](Reads r) { return Without(r, section); })) << where;
        EXPECT_EQ(outcome.readsAfter.at(Opening(section) + "]"), "(0)") << where;
        std::vector<std::string> sections;
        ProfileFile(FileWith("gen.conf", outcome.after)).ReadSections(sections);
        for (const auto& name : sections) EXPECT_NE(Section(name), Section(section)) << where;
    }
}

TEST_F(GeneratedProfile, ChangesInARowLeaveTheCacheAsTheFileReads) {
    for (unsigned seed = 1; seed <= CaseCount; ++seed) {
        FileGenerator gen(seed);
        const std::string bytes = gen.File();
        std::string log = "seed " + std::to_string(seed) + " " + Shown(bytes);
        const std::string section = gen.SectionName(), key = gen.KeyName();
        Apply(bytes, [&](ProfileFile& p) {
            for (int step = 0; step < 6; ++step) {
                const std::string s = gen.SectionName(), k = gen.KeyName(), v = gen.Value();
                const size_t op = gen.Below(6);
                log += " / op " + std::to_string(op);
                switch (op) {
                case 0:
                    if (Refused(k, v)) {
                        EXPECT_THROW(p.WriteString(s, k, v), Error) << log;
                        break;
                    }
                    p.WriteString(s, k, v);
                    EXPECT_EQ(p.ReadString(s, k, "<absent>"), AsRead(v)) << log;
                    break;
                case 1:
                    p.DeleteKey(s, k);
                    EXPECT_EQ(p.ReadString(s, k, "<absent>"), "<absent>") << log;
                    break;
                case 2:
                    p.EraseSection(s);
                    break;
                case 3:
                    p.RenameSection(s, gen.SectionName());
                    break;
                case 4:
                    p.WriteSectionLines(s, p.ReadSectionLines(gen.SectionName()));
                    break;
                default:
                    p.WritePrivateProfileSection(s, {k + "=" + v, gen.Comment(), "extra = " + gen.Value()});
                    // A key holding a NUL byte makes no key line: Samba finds no "=" before it.
                    EXPECT_EQ(p.ReadString(s, k, "<absent>"), k.find('\0') == std::string::npos ? AsRead(v) : "<absent>") << log;
                    break;
                }
                log += " [" + s + "] " + Shown(k) + " " + Shown(v);
                p.ReadString(section, key, ""); // reads between the writes build the key index
            }
        }, section, key);
        if (HasFailure()) {
            ADD_FAILURE() << log;
            return;
        }
    }
}

// The listing read in place gives what the editable parse gives, also for the working copy's form of
// the file (every line feed with a carriage return before it), which a listing used to read.
TEST_F(GeneratedProfile, ListingReadInPlaceAgreesWithTheParse) {
    for (unsigned seed = 1; seed <= CaseCount; ++seed) {
        FileGenerator gen(seed);
        const std::string bytes = gen.File();
        std::string dos;
        for (char c : bytes) dos += c == '\n' ? "\r\n" : std::string(1, c);
        const std::vector<ListedSection> listed = ListSectionsOf(bytes);
        for (const std::string& form : {bytes, dos}) {
            const ProfileDocument doc = ProfileDocument::Parse(form);
            const std::vector<std::string> names = doc.SectionNames();
            ASSERT_EQ(listed.size(), names.size()) << "seed " << seed << " " << Shown(form);
            for (size_t i = 0; i < names.size(); ++i) {
                const std::vector<std::string> pathKeys = {"path", "directory"};
                const int applied = doc.LastKeyOf(names[i], pathKeys);
                const auto path = applied < 0 ? std::nullopt : doc.FindValue(names[i], pathKeys[static_cast<size_t>(applied)]);
                const auto comment = doc.FindValue(names[i], "comment");
                EXPECT_EQ(listed[i].name, names[i]) << "seed " << seed;
                EXPECT_EQ(listed[i].path, path ? *path : "") << "seed " << seed << " [" << Shown(names[i]) << "]";
                EXPECT_EQ(listed[i].comment, comment ? *comment : "") << "seed " << seed << " [" << Shown(names[i]) << "]";
            }
        }
    }
}

} // namespace
} // namespace vellicor
