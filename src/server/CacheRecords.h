#pragma once
// The format of the cache's files: a format line, then named fields, each "name length\n" followed by
// that many bytes and a newline, then "end\n". Lengths make any byte safe in a field and a cut file
// evident.
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

class RecordWriter {
public:
    explicit RecordWriter(std::string_view formatLine);
    void Field(std::string_view name, std::string_view bytes);
    // The whole file, "end" line included.
    std::string Finish() const;

private:
    std::string text_;
};

class RecordReader {
public:
    // Empty (every Next fails) when the text does not begin with this format line.
    RecordReader(std::string_view text, std::string_view formatLine);
    bool FormatMatches() const { return ok_; }
    // The next field's bytes when it has this name; nothing (and no further field) otherwise.
    std::optional<std::string_view> Next(std::string_view name);
    // True when the next line is "end" and nothing follows it.
    bool AtEnd() const;
    // True when the next line names this field, without taking it.
    bool NextIs(std::string_view name) const;

private:
    std::string_view rest_;
    bool ok_ = false;
};

} // namespace vellicor
