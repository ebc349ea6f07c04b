#include "TestparmCheck.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <unistd.h>

#include "FileIo.h"
#include "ScratchFiles.h"

namespace vellicor {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A key as the server matches it: no case, no blanks inside.
std::string Folded(const std::string& key) {
    std::string folded;
    for (char c : key)
        if (c != ' ' && c != '\t') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

struct FileLine {
    std::string key, value;  // folded key; empty key for headers, comments and other lines
    std::string section;     // a header's name, as spelt
    bool header = false, global = false;
};

std::vector<FileLine> ReadLines(const std::string& bytes) {
    std::vector<FileLine> lines;
    bool inGlobal = true;  // lines before the first header are global
    for (const std::string& raw : Lines(bytes)) {
        FileLine line;
        const std::string text = Trimmed(raw);
        if (!text.empty() && text.front() == '[') {
            const auto close = text.find(']');
            line.section = text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            const std::string name = Folded(line.section);
            inGlobal = name == "global" || name == "globals";
            line.header = true;
        } else if (!text.empty() && text.front() != '#' && text.front() != ';') {
            const auto equals = text.find('=');
            if (equals != std::string::npos) {
                line.key = Folded(text.substr(0, equals));
                line.value = Trimmed(text.substr(equals + 1));
            }
        }
        line.global = inGlobal;
        lines.push_back(line);
    }
    return lines;
}

// The text between the first open and the next close after it ("" when missing).
std::optional<std::string> Between(const std::string& text, const std::string& open, const std::string& close) {
    const auto start = text.find(open);
    if (start == std::string::npos) return std::nullopt;
    const auto from = start + open.size();
    const auto end = text.find(close, from);
    if (end == std::string::npos) return std::nullopt;
    return text.substr(from, end - from);
}

bool SameValue(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// "WARNING: socket options = ...": the name of a parameter whose setting the message repeats.
std::optional<std::string> RepeatedSetting(const std::string& message) {
    if (message.rfind("WARNING: ", 0) != 0) return std::nullopt;
    auto name = Between(message, "WARNING: ", " = ");
    if (!name || name->empty()) return std::nullopt;
    for (char c : *name)
        if (!std::isalpha(static_cast<unsigned char>(c)) && c != ' ') return std::nullopt;
    return name;
}

// The line a message of testparm is about, found from the parameter or value it names: testparm
// reads the file without counting lines. Earlier is how many messages of the same text came before
// it, each about an earlier line of the kind.
int LineOf(const std::string& message, const std::vector<FileLine>& lines, int earlier) {
    if (auto service = Between(message, "No path in service ", " - ")) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].header && SameValue(lines[i].section, *service) && earlier-- == 0)
                return static_cast<int>(i + 1);
        return 0;
    }
    std::optional<std::string> key, value;
    bool serviceOnly = false;
    if (auto v = Between(message, "Ignoring invalid value '", "'")) {
        value = v;
        key = Between(message, "for parameter '", "'");
    } else if (auto helper = Between(message, "set_variable_helper(", "):")) {
        value = helper;
    } else if (auto global = Between(message, "Global parameter ", " found in service section!")) {
        key = global;
        serviceOnly = true;
    } else if (auto setting = RepeatedSetting(message)) {
        key = setting;
    } else {
        key = Between(message, "\"", "\"");
    }
    if (!key && !value) return 0;
    const std::string folded = key ? Folded(*key) : std::string();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const FileLine& line = lines[i];
        if (line.key.empty() || (serviceOnly && line.global)) continue;
        if (key && line.key != folded) continue;
        if (value && !SameValue(line.value, *value)) continue;
        if (earlier-- > 0) continue;
        return static_cast<int>(i + 1);
    }
    return 0;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Lines of testparm's that tell nothing about the file.
bool Noise(const std::string& line) {
    return line.empty() || StartsWith(line, "Load smb config files from") || line == "Loaded services file OK." ||
           line == "Error loading services." || StartsWith(line, "Weak crypto is allowed") ||
           StartsWith(line, "Server role:") || StartsWith(line, "Processing section") ||
           StartsWith(line, "Unknown parameter encountered") ||  // "Ignoring unknown parameter" follows
           (StartsWith(line, "NOTE: Service ") && line.find(" is flagged unavailable") != std::string::npos);  // after "No path"
}

// Lines that never stop Samba from loading a file.
bool WarningKind(const std::string& line) {
    return line.find("Ignoring unknown parameter") != std::string::npos ||
           line.find("is deprecated") != std::string::npos ||
           line.find("found in service section!") != std::string::npos || StartsWith(line, "NOTE:") ||
           StartsWith(line, "WARNING: No path in service");
}

// Whether a line of testparm's begins a message of its own: a word in capitals ("WARNING:"), a
// function's name ("set_variable_helper(", "lpcfg_do_global_parameter:"), or a sentence Samba's
// loading prints. Any other line goes on with the message before it: the advice that follows
// "WARNING: socket options = ..." runs over eighteen lines, a blank one among them.
bool StartsMessage(const std::string& line) {
    if (Noise(line)) return true;
    std::size_t word = 0;
    while (word < line.size() && std::isupper(static_cast<unsigned char>(line[word]))) ++word;
    if (word >= 2 && word < line.size() && line[word] == ':') return true;
    std::size_t name = 0;
    bool joined = false;  // a function's name holds "_" or "." (params.c:Parameter())
    for (; name < line.size(); ++name) {
        const unsigned char c = static_cast<unsigned char>(line[name]);
        if (c == '_' || c == '.') joined = true;
        else if (!std::isalnum(c)) break;
    }
    if (joined && name < line.size() && (line[name] == ':' || line[name] == '(')) return true;
    static const char* const sentences[] = {"Ignoring ", "Global parameter ", "Unable to ", "Invalid ", "Can't ",
                                            "Cannot ", "Failed ", "Error ", "Unknown ", "Service "};
    for (const char* sentence : sentences)
        if (StartsWith(line, sentence)) return true;
    return false;
}

// testparm's messages, one a line: a message printed over several lines is read as one, its lines
// joined by a blank.
std::vector<std::string> Messages(const std::string& err) {
    std::vector<std::string> messages;
    bool open = false;  // whether the last message may go on in the next line
    for (const std::string& raw : Lines(err)) {
        const std::string line = Trimmed(raw);
        if (line.empty()) continue;
        if (open && !StartsMessage(line)) {
            messages.back() += ' ' + line;
            continue;
        }
        messages.push_back(line);
        open = !Noise(line);
    }
    return messages;
}

// "lpcfg_do_global_parameter: WARNING: ..." reads as "WARNING: ...": the function is not the user's.
std::string WithoutFunctionName(const std::string& line) {
    const auto colon = line.find(": ");
    if (colon == std::string::npos || line.find('_') > colon) return line;
    for (std::size_t i = 0; i < colon; ++i)
        if (!std::islower(static_cast<unsigned char>(line[i])) && line[i] != '_') return line;
    return line.substr(colon + 2);
}

// The file testparm reads: a scratch file beside the target, so that relative includes resolve as
// they will for the target, or in the temporary folder; removed again at the end.
class CheckFile {
public:
    CheckFile(const std::string& bytes, const std::string& target, bool besideTarget) {
        if (besideTarget) {
            const std::string real = FollowLinks(target);
            const auto slash = real.rfind('/');
            const std::string folder = slash == std::string::npos ? "." : real.substr(0, slash + 1);
            const std::string name = slash == std::string::npos ? real : real.substr(slash + 1);
            if (Make("." + name + ".check-", folder, bytes)) return;
            besideNote_ = std::string("a check file beside ") + real + " could not be made (" + std::strerror(error_) +
                          "): relative includes were read from elsewhere";
        }
        Make("vellicor-check-", TemporaryFolder(), bytes);
    }

    const std::string& Path() const {
        static const std::string none;
        return file_ ? file_->Path() : none;
    }
    int ErrorNumber() const { return error_; }
    const std::string& BesideNote() const { return besideNote_; }

private:
    bool Make(const std::string& prefix, const std::string& folder, const std::string& bytes) {
        file_.emplace(prefix, folder);
        error_ = file_->ErrorNumber();
        if (!error_) error_ = file_->Write(bytes);
        if (const int closed = file_->Close(); !error_) error_ = closed;
        if (!error_) return true;
        file_.reset();
        return false;
    }

    std::optional<ScratchFile> file_;
    std::string besideNote_;
    int error_ = 0;
};

ConfigurationCheck Skip(std::string note) {
    ConfigurationCheck check;
    check.Skipped = true;
    check.Note = std::move(note);
    return check;
}

} // namespace

bool HasIncludeLines(const std::string& Bytes) {
    for (const FileLine& line : ReadLines(Bytes))
        if (line.key == "include") return true;
    return false;
}

ConfigurationCheck ReadTestparmRun(const RunResult& Run, const std::string& Bytes) {
    ConfigurationCheck check;
    check.Loaded = Run.err.find("Loaded services file OK.") != std::string::npos ||
                   (Run.exitCode == 0 && Run.err.find("Error loading services.") == std::string::npos);
    const std::vector<FileLine> lines = ReadLines(Bytes);
    std::unordered_map<std::string, int> said;  // how often each message came so far
    for (const std::string& line : Messages(Run.err)) {
        if (Noise(line)) continue;
        CheckMessage message{WithoutFunctionName(line), LineOf(line, lines, said[line]++)};
        (check.Loaded || WarningKind(line) ? check.Warnings : check.Errors).push_back(std::move(message));
    }
    if (!check.Loaded && check.Errors.empty()) check.Errors.push_back({"Samba cannot load the file.", 0});
    return check;
}

ConfigurationCheck CheckWithTestparm(const std::string& Bytes, const std::string& Target,
                                     const TestparmCheckOptions& Options) {
    const std::string testparm = LocateTestparm(Options.Testparm);
    if (testparm.empty() || ::access(testparm.c_str(), X_OK) != 0)
        return Skip("Samba's testparm was not found: the file was not checked.");
    const CheckFile file(Bytes, Target, HasIncludeLines(Bytes));
    if (file.Path().empty())
        return Skip(std::string("no temporary file for testparm could be made (") + std::strerror(file.ErrorNumber()) +
                    "): the file was not checked.");
    const ProgramRunnerFunction runner = Options.Runner ? Options.Runner : ProgramRunnerFunction(RunProgram);
    const RunResult run = runner({testparm, "-s", "--suppress-prompt", file.Path()}, Options.Limit);
    if (!run.started || run.timedOut || run.termSignal != 0)
        return Skip("Samba's testparm (" + testparm + ") gave no answer (" + DescribeFailure(run, Options.Limit) +
                    "): the file was not checked.");
    ConfigurationCheck check = ReadTestparmRun(run, Bytes);
    check.Note = file.BesideNote();
    return check;
}

} // namespace vellicor
