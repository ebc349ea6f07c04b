#include "UnifiedDiff.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include <dtl/dtl.hpp>

namespace vellicor {

namespace {

// The lines of Text, each with its line end, so that a last line without one differs from the
// same line with it.
std::vector<std::string> LinesOf(const std::string& Text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < Text.size()) {
        const std::size_t end = Text.find('\n', start);
        const std::size_t next = end == std::string::npos ? Text.size() : end + 1;
        lines.push_back(Text.substr(start, next - start));
        start = next;
    }
    return lines;
}

struct ScriptLine {
    char Mark;  // ' ', '-' or '+'
    const std::string* Text;
};

// "start,count", or "start" alone for one line, as `diff -u` writes a range. An empty range names
// the line before it.
std::string Range(long long First, long long Count) {
    if (Count == 0) return std::to_string(First - 1) + ",0";
    if (Count == 1) return std::to_string(First);
    return std::to_string(First) + "," + std::to_string(Count);
}

void AppendLine(std::string& Out, const ScriptLine& Line) {
    Out += Line.Mark;
    Out += *Line.Text;
    if (Line.Text->empty() || Line.Text->back() != '\n') Out += "\n\\ No newline at end of file\n";
}

} // namespace

std::string UnifiedDiff(const std::string& Before, const std::string& After, const std::string& BeforeName,
                        const std::string& AfterName) {
    const std::vector<std::string> before = LinesOf(Before);
    const std::vector<std::string> after = LinesOf(After);
    dtl::Diff<std::string> diff(before, after);
    diff.onHuge();
    diff.compose();

    const auto sequence = diff.getSes().getSequence();
    std::vector<ScriptLine> script;
    for (const auto& [text, info] : sequence) {
        const char mark = info.type == dtl::SES_ADD ? '+' : info.type == dtl::SES_DELETE ? '-' : ' ';
        script.push_back({mark, &text});
    }
    // The edit script may interleave a change's removals and additions; diff -u prints the removed
    // lines of each run of changed lines first. Their order among themselves stays.
    for (auto run = script.begin(); run != script.end();) {
        if (run->Mark == ' ') {
            ++run;
            continue;
        }
        const auto end = std::find_if(run, script.end(), [](const ScriptLine& line) { return line.Mark == ' '; });
        std::stable_partition(run, end, [](const ScriptLine& line) { return line.Mark == '-'; });
        run = end;
    }

    std::string out;
    const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(script.size());
    long long beforeLine = 1, afterLine = 1;  // of script[index]
    std::ptrdiff_t index = 0;
    while (index < size) {
        // Skip to the next change, counting the lines passed.
        std::ptrdiff_t change = index;
        while (change < size && script[change].Mark == ' ') ++change;
        if (change == size) break;
        const std::ptrdiff_t context = std::min<std::ptrdiff_t>(DiffContextLines, change - index);
        std::ptrdiff_t first = change - context;
        beforeLine += first - index;
        afterLine += first - index;
        // A hunk goes on while the next change is within two contexts of the last one.
        std::ptrdiff_t last = change;
        for (std::ptrdiff_t next = change; next < size; ++next) {
            if (script[next].Mark == ' ') continue;
            if (next - last - 1 > 2 * DiffContextLines) break;
            last = next;
        }
        const std::ptrdiff_t end = std::min<std::ptrdiff_t>(size, last + 1 + DiffContextLines);
        long long beforeCount = 0, afterCount = 0;
        for (std::ptrdiff_t line = first; line < end; ++line) {
            if (script[line].Mark != '+') ++beforeCount;
            if (script[line].Mark != '-') ++afterCount;
        }
        if (out.empty()) out = "--- " + BeforeName + "\n+++ " + AfterName + "\n";
        out += "@@ -" + Range(beforeLine, beforeCount) + " +" + Range(afterLine, afterCount) + " @@\n";
        for (std::ptrdiff_t line = first; line < end; ++line) AppendLine(out, script[line]);
        beforeLine += beforeCount;
        afterLine += afterCount;
        index = end;
    }
    return out;
}

} // namespace vellicor
