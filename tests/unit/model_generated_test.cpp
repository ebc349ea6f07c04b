// Generated sections for the model: random keys of the parameter table and their synonyms (spelt in
// any case, with or without their blanks, reversed flags beside their plain names, both names of a
// group at once) with random values (words in number keys, numbers out of range, odd flags). An
// untouched load and save leaves the file byte for byte; changing one field changes only the lines
// of its group's keys in its section. Seeds are fixed, so a failure names the case that shows it.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "FieldValues.h"
#include "Model.h"
#include "ParmTable.h"
#include "ChangedFields.h"
#include "ProfileFile.h"
#include "ProfileSyntax.h"
#include "RandomPicks.h"
#include "model_TestFiles.h"

namespace vellicor {
namespace {

using test::Flush;
using test::OpenModel;
using test::ReadBytes;
using test::SaveGlobalSection;
using test::TempFolder;

constexpr unsigned CaseCount = 60;

class SectionGenerator : public testfiles::RandomPicks {
public:
    using RandomPicks::RandomPicks;

    // The row's name as a file may spell it.
    std::string Spelling(const std::string& name) {
        std::string spelt;
        const size_t style = Below(4);
        for (char c : name) {
            if (c == ' ' && style == 1) continue;
            spelt += style == 2 && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
            if (c == ' ' && style == 3) spelt += ' ';
        }
        return spelt;
    }

    std::string ValueFor(ParmValueType type) {
        static const std::string flags[] = {"yes", "no", "True", "FALSE", "1", "0", "on", "off", "maybe", "y"};
        static const std::string numbers[] = {"0",  "12",     "-3",          "$1F",  "0x10",
                                              " 7", "123456", "99999999999", "many", "12abc"};
        static const std::string octals[] = {"0755", "0700", "755", "8", "abc", "0"};
        static const std::string chars[] = {"a", "~", "ab", "%"};
        static const std::string texts[] = {"/srv/data", "%S", "a # not a comment", "two  blanks", "x=y",
                                            "\\\\server\\share", "caf\xc3\xa9", "DOMAIN"};
        switch (type) {
        case ptBool:
        case ptBoolReversed: return Pick(flags);
        case ptInteger: return Pick(numbers);
        case ptOctal: return Pick(octals);
        case ptChar: return Pick(chars);
        default: return Pick(texts);
        }
    }

    // One key line of a row of these, in one of the ways files lay them out.
    std::string KeyLine(size_t firstRow, size_t rowCount) {
        static const std::string indents[] = {"", "   ", "\t"};
        static const std::string around[] = {" = ", "=", " =", "\t=\t"};
        const ParmTableRow& row = ParmTable[firstRow + Below(rowCount)];
        std::string line = Pick(indents) + Spelling(row.Name) + Pick(around) + ValueFor(row.ParmType);
        if (OneIn(8)) line += " \\" + eol_ + "    " + ValueFor(row.ParmType); // continued
        return line + (OneIn(6) ? "  " : "");
    }

    std::string Section(const std::string& header, bool global) {
        static const std::string others[] = {"# a comment", "; path = /commented", "", "just words"};
        std::string text = header + eol_;
        const size_t count = 1 + Below(14);
        for (size_t i = 0; i < count; ++i) {
            if (OneIn(6)) {
                text += Pick(others) + eol_;
            } else if (global && OneIn(2)) {
                text += KeyLine(0, GlobalRowCount) + eol_;
            } else {
                text += KeyLine(FirstLocalRow, LocalRowCount) + eol_;
            }
        }
        return text;
    }

    std::string File(std::vector<std::string>& services) {
        static const std::string globals[] = {"[global]", "[GLOBAL]", "[ Global ]"};
        static const std::string names[] = {"homes", "data", "Public Share", "printers"};
        static const std::string ends[] = {"\n", "\r\n", "\r\r\n"};
        eol_ = Pick(ends);
        std::string text = OneIn(2) ? "# generated" + eol_ : "";
        text += Section(Pick(globals), true);
        const size_t count = Below(4);
        for (size_t i = 0; i < count; ++i) {
            const std::string name = Pick(names);
            text += (OneIn(2) ? eol_ : "") + Section("[" + name + "]", false);
            if (std::find(services.begin(), services.end(), name) == services.end()) services.push_back(name);
        }
        return text;
    }

private:
    std::string eol_ = "\n";
};

// Every physical line of the file, except those of the keys of the named section that match one of
// the names (as the profile engine matches keys).
std::vector<std::string> LinesOutside(const std::string& bytes, const std::string& section,
                                      const std::vector<std::string>& names) {
    std::vector<std::string> kept;
    std::string current;
    for (const LogicalLine& line : LogicalLines(bytes)) {
        if (line.kind == LineKind::Header) current = line.normName;
        bool ofGroup = false;
        if (line.kind == LineKind::Key && current == NormalSection(section))
            for (const auto& name : names) ofGroup = ofGroup || NormalKey(name) == line.normName;
        if (!ofGroup)
            for (const auto& physical : line.lines) kept.push_back(physical.text + physical.eol);
    }
    return kept;
}

using test::ChangeField;

class GeneratedModel : public ::testing::Test {
protected:
    DocumentSettings Model = NewDocumentSettings();
    TempFolder folder;
};

TEST_F(GeneratedModel, UntouchedLoadAndSaveLeaveTheFileByteForByte) {
    for (unsigned seed = 1; seed <= CaseCount; ++seed) {
        SectionGenerator gen(seed);
        std::vector<std::string> services;
        const std::string bytes = gen.File(services);
        const std::string file = folder.Write("untouched" + std::to_string(seed) + ".conf", bytes);
        OpenModel(Model, file);
        SaveGlobalSection(Model, file);
        EXPECT_EQ(ReadBytes(file), bytes) << "seed " << seed << " global section\n" << bytes;
        for (const auto& service : services) {
            LoadService(Model, file, service);
            SaveService(Model, file, service);
            Flush(file);
            EXPECT_EQ(ReadBytes(file), bytes) << "seed " << seed << " [" << service << "]\n" << bytes;
        }
    }
}

TEST_F(GeneratedModel, OneChangedFieldChangesOnlyItsGroupsLines) {
    for (unsigned seed = 1; seed <= CaseCount; ++seed) {
        SectionGenerator gen(seed);
        std::vector<std::string> services;
        const std::string bytes = gen.File(services);
        const std::string file = folder.Write("changed" + std::to_string(seed) + ".conf", bytes);
        OpenModel(Model, file);
        // A field of the globals, of the global section as a service, or of a service.
        const size_t where = gen.Below(3);
        const bool ofGlobals = where == 0;
        const std::string section = where == 2 && !services.empty() ? services[gen.Below(services.size())] : "GLOBAL";
        size_t row = ofGlobals ? gen.Below(GlobalRowCount) : FirstLocalRow + gen.Below(LocalRowCount);
        if (ParmTable[row].ParmType == ptVerbatim) continue; // its text is only ever the file's
        const RowGroup group = GroupOf(row);
        std::vector<std::string> names;
        for (size_t r = group.First; r < group.End; ++r) names.push_back(ParmTable[r].Name);

        const std::string what = "seed " + std::to_string(seed) + " " + names.front() + " in [" + section + "]";
        const ParmTableRow& primary = ParmTable[group.First];
        if (ofGlobals) {
            ChangeField(primary, Model.Globals);
            const GlobalSettings expected = Model.Globals;
            SaveGlobals(Model, file);
            Flush(file);
            OpenModel(Model, file);
            EXPECT_TRUE(SameFieldValue(primary, Model.Globals, expected)) << what << " reads back otherwise";
        } else {
            if (section == "GLOBAL") {
                Model.CurrentService = Model.DefaultService;
            } else {
                LoadService(Model, file, section);
            }
            ChangeField(primary, Model.CurrentService);
            const ServiceSettings expected = Model.CurrentService;
            SaveService(Model, file, section);
            Flush(file);
            OpenModel(Model, file);
            if (section != "GLOBAL") LoadService(Model, file, section);
            EXPECT_TRUE(SameFieldValue(primary, section == "GLOBAL" ? Model.DefaultService : Model.CurrentService, expected))
                << what << " reads back otherwise\n" << ReadBytes(file);
        }
        const std::string after = ReadBytes(file);
        EXPECT_NE(after, bytes) << what;
        EXPECT_EQ(LinesOutside(after, section, names), LinesOutside(bytes, section, names))
            << what << "\n"
            << bytes << "--- after:\n"
            << after;
    }
}

} // namespace
} // namespace vellicor
