#include "TestparmCheck.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <sys/stat.h>
#include <unistd.h>

#include "DocumentFiles.h"
#include "Error.h"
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

// The line without the blanks around it (and the carriage return of a DOS line end).
std::string_view Trimmed(std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// A key as the server matches it: no case, no blanks inside.
std::string Folded(std::string_view key) {
    std::string folded;
    for (char c : key)
        if (c != ' ' && c != '\t') folded += Lower(c);
    return folded;
}

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), Lower);
    return lowered;
}

// The lines of Bytes a message of testparm's may be about, as views into Bytes: built only when
// testparm said something, once for all its messages.
class LineIndex {
public:
    struct KeyLine {
        int number = 0;
        std::string_view value;
        bool global = false;
    };

    explicit LineIndex(std::string_view bytes) {
        bool inGlobal = true;  // lines before the first header are global
        int number = 0;
        for (std::size_t start = 0; start < bytes.size();) {
            const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
            const std::string_view text = Trimmed(bytes.substr(start, end - start));
            start = end + 1;
            ++number;
            if (!text.empty() && text.front() == '[') {
                const auto close = text.find(']');
                const std::string_view section = text.substr(1, close == text.npos ? text.npos : close - 1);
                const std::string name = Folded(section);
                inGlobal = name == "global" || name == "globals";
                headers_[Lowered(section)].push_back(number);
            } else if (!text.empty() && text.front() != '#' && text.front() != ';') {
                const auto equals = text.find('=');
                if (equals == std::string_view::npos) continue;
                keys_[Folded(text.substr(0, equals))].push_back(lines_.size());
                lines_.push_back({number, Trimmed(text.substr(equals + 1)), inGlobal});
            }
        }
    }

    // Header lines of the section, in file order (matched without case).
    const std::vector<int>& Headers(std::string_view section) const { return Find(headers_, Lowered(section)); }
    // Key lines of the folded key, as places in Lines().
    const std::vector<std::size_t>& Keys(const std::string& folded) const { return Find(keys_, folded); }
    const std::vector<KeyLine>& Lines() const { return lines_; }

private:
    template <typename Map>
    static const typename Map::mapped_type& Find(const Map& map, const std::string& key) {
        static const typename Map::mapped_type none;
        const auto found = map.find(key);
        return found == map.end() ? none : found->second;
    }

    std::vector<KeyLine> lines_;
    std::unordered_map<std::string, std::vector<std::size_t>> keys_;
    std::unordered_map<std::string, std::vector<int>> headers_;
};

// The text between the first open and the next close after it ("" when missing).
std::optional<std::string> Between(const std::string& text, const std::string& open, const std::string& close) {
    const auto start = text.find(open);
    if (start == std::string::npos) return std::nullopt;
    const auto from = start + open.size();
    const auto end = text.find(close, from);
    if (end == std::string::npos) return std::nullopt;
    return text.substr(from, end - from);
}

bool SameValue(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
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
// reads the file without counting lines. Each message of one text is about a later line of the kind
// than the one before it: Next is where the search for the next one resumes.
int LineOf(const std::string& message, const LineIndex& lines, std::size_t& next) {
    if (auto service = Between(message, "No path in service ", " - ")) {
        const std::vector<int>& headers = lines.Headers(*service);
        return next < headers.size() ? headers[next++] : 0;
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
    const auto fits = [&](const LineIndex::KeyLine& line) {
        return !(serviceOnly && line.global) && (!value || SameValue(line.value, *value));
    };
    if (key) {
        const std::vector<std::size_t>& places = lines.Keys(Folded(*key));
        for (; next < places.size(); ++next)
            if (const LineIndex::KeyLine& line = lines.Lines()[places[next]]; fits(line)) return (++next, line.number);
        return 0;
    }
    for (; next < lines.Lines().size(); ++next)
        if (const LineIndex::KeyLine& line = lines.Lines()[next]; fits(line)) return (++next, line.number);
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

// Warnings that follow from their line alone: an unknown or deprecated parameter, a global one in a
// share. Any other may come of what the rest of the file holds.
bool AboutItsLineAlone(const std::string& line) {
    return line.find("Ignoring unknown parameter") != std::string::npos ||
           line.find("is deprecated") != std::string::npos ||
           line.find("found in service section!") != std::string::npos;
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
        const std::string line(Trimmed(raw));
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

ConfigurationCheck NoAnswer(std::string note) {
    ConfigurationCheck check = Skip(std::move(note));
    check.Unanswered = true;
    return check;
}

// "15 s", "0.4 s": a duration as a person reads it.
std::string Seconds(std::chrono::milliseconds duration) {
    const long long tenths = (duration.count() + 50) / 100;
    if (tenths >= 100) return std::to_string((duration.count() + 500) / 1000) + " s";
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

// testparm exits 0, or 1 when the file has errors; any other end tells nothing of the file.
std::string WhyNoAnswer(const TestparmAnswer& answer) {
    const RunResult& run = answer.Run;
    const std::string took = Seconds(answer.Took);
    if (!run.started)
        return std::string("it could not be started (") + std::strerror(run.startError ? run.startError : EINVAL) + ")";
    if (run.timedOut) return "it was stopped after " + took + ", the longest a check of this file may take";
    if (run.termSignal) return std::string("it was ended by signal ") + ::strsignal(run.termSignal) + " after " + took;
    if (run.exitCode != 0 && run.exitCode != 1)
        return "it ended with exit status " + std::to_string(run.exitCode) + " after " + took;
    return {};
}

} // namespace

std::chrono::milliseconds CheckLimitFor(std::uint64_t Size) {
    const std::chrono::milliseconds floor{15000};
    const std::chrono::milliseconds scaled{Size / 1024 * 1000 / 1024};
    return std::max(floor, scaled);
}

bool HasIncludeLines(std::string_view Bytes) {
    for (std::size_t start = 0; start < Bytes.size();) {
        const std::size_t end = std::min(Bytes.find('\n', start), Bytes.size());
        std::string_view line = Bytes.substr(start, end - start);
        start = end + 1;
        // Most lines are passed over at their first character: only a key line of an "i" may be one.
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || Lower(line[first]) != 'i') continue;
        const std::size_t equals = line.find('=', first);
        if (equals != std::string_view::npos && Folded(line.substr(first, equals - first)) == "include") return true;
    }
    return false;
}

ConfigurationCheck ReadTestparmRun(const RunResult& Run, std::string_view Bytes) {
    ConfigurationCheck check;
    check.Loaded = Run.err.find("Loaded services file OK.") != std::string::npos ||
                   (Run.exitCode == 0 && Run.err.find("Error loading services.") == std::string::npos);
    std::optional<LineIndex> lines;
    std::unordered_map<std::string, std::size_t> next;  // for each message, where the search for its line resumes
    for (const std::string& line : Messages(Run.err)) {
        if (Noise(line)) continue;
        if (!lines) lines.emplace(Bytes);
        CheckMessage message{WithoutFunctionName(line), LineOf(line, *lines, next[line])};
        message.OfItsLine = message.Line > 0 && AboutItsLineAlone(line);
        (check.Loaded || WarningKind(line) ? check.Warnings : check.Errors).push_back(std::move(message));
    }
    if (!check.Loaded && check.Errors.empty()) check.Errors.push_back({"Samba cannot load the file.", 0});
    return check;
}

TestparmAnswer RunTestparmOn(const std::string& File, const TestparmCheckOptions& Options) {
    TestparmAnswer answer;
    const std::string testparm = LocateTestparm(Options.Testparm);
    if (testparm.empty() || ::access(testparm.c_str(), X_OK) != 0) return answer;
    answer.Testparm = testparm;
    if (Options.Limit) {
        answer.Limit = *Options.Limit;
    } else {
        struct stat status {};
        const bool known = ::stat(File.c_str(), &status) == 0;
        answer.Limit = CheckLimitFor(known ? static_cast<std::uint64_t>(status.st_size) : 0);
    }
    const std::vector<std::string> argv{testparm, "-s", "--suppress-prompt", File};
    const auto began = std::chrono::steady_clock::now();
    // What testparm prints on its standard output is the file again, as large as it is: only its
    // standard error says anything of the file.
    answer.Run = Options.Runner ? Options.Runner(argv, answer.Limit)
                                : RunProgramWith(argv, answer.Limit, RunOutput::ErrorsOnly, Options.Stop);
    answer.Took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    return answer;
}

ConfigurationCheck ReadTestparmAnswer(const TestparmAnswer& Answer, std::string_view Bytes) {
    if (Answer.Testparm.empty()) return Skip("Samba's testparm was not found: the file was not checked.");
    if (const std::string why = WhyNoAnswer(Answer); !why.empty())
        return NoAnswer("Samba's testparm (" + Answer.Testparm + ") gave no answer: " + why + ".");
    return ReadTestparmRun(Answer.Run, Bytes);
}

ConfigurationCheck CheckFileWithTestparm(const std::string& Path, const TestparmCheckOptions& Options) {
    const TestparmAnswer answer = RunTestparmOn(Path, Options);
    ConfigurationCheck check = ReadTestparmAnswer(answer, {});
    if (check.Skipped || (check.Errors.empty() && check.Warnings.empty())) return check;
    // The lines its messages are about are found in the file's bytes.
    std::optional<std::string> bytes;
    try {
        bytes = ReadFileBytes(Path);
    } catch (const Error&) {
    }
    return bytes ? ReadTestparmAnswer(answer, *bytes) : check;
}

ConfigurationCheck CheckWithTestparm(const std::string& Bytes, const std::string& Target,
                                     const TestparmCheckOptions& Options) {
    const std::string testparm = LocateTestparm(Options.Testparm);
    if (testparm.empty() || ::access(testparm.c_str(), X_OK) != 0)
        return Skip("Samba's testparm was not found: the file was not checked.");
    const CheckFile file(Bytes, Target, HasIncludeLines(Bytes));
    if (file.Path().empty())
        return NoAnswer(std::string("Samba's testparm could not check the file: no temporary file for it could be ") +
                        "made (" + std::strerror(file.ErrorNumber()) + ").");
    TestparmCheckOptions options = Options;
    options.Testparm = testparm;
    if (!options.Limit) options.Limit = CheckLimitFor(Bytes.size());
    ConfigurationCheck check = ReadTestparmAnswer(RunTestparmOn(file.Path(), options), Bytes);
    if (!check.Skipped) check.Note = file.BesideNote();
    return check;
}

} // namespace vellicor
