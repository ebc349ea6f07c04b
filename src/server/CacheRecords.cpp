/*
 * Writes and reads a text of named fields, each with its length in front, so contents need no
 * escaping. The reader must ask for fields in the order they were written, and a failed Next ends
 * the reading for good. Its results are views into the text given, which must outlive them.
 */
#include "CacheRecords.h"

#include <charconv>

namespace vellicor {

RecordWriter::RecordWriter(std::string_view formatLine) : text_(formatLine) { text_ += '\n'; }

// Field("version", "4.19") appends "version 4\n4.19\n".
void RecordWriter::Field(std::string_view name, std::string_view bytes) {
    text_.append(name).append(" ").append(std::to_string(bytes.size())).append("\n");
    text_.append(bytes).append("\n");
}

std::string RecordWriter::Finish() const { return text_ + "end\n"; }

RecordReader::RecordReader(std::string_view text, std::string_view formatLine) {
    ok_ = text.size() > formatLine.size() && text.starts_with(formatLine) && text[formatLine.size()] == '\n';
    if (ok_) rest_ = text.substr(formatLine.size() + 1);
}

bool RecordReader::NextIs(std::string_view name) const {
    // The blank after the name keeps "id" from matching a field "identity".
    return ok_ && rest_.size() > name.size() && rest_.starts_with(name) && rest_[name.size()] == ' ';
}

std::optional<std::string_view> RecordReader::Next(std::string_view name) {
    if (!NextIs(name)) return ok_ = false, std::nullopt;
    const std::string_view afterName = rest_.substr(name.size() + 1);
    size_t length = 0;
    const auto [end, error] = std::from_chars(afterName.data(), afterName.data() + afterName.size(), length);
    const size_t digits = static_cast<size_t>(end - afterName.data());
    // Rejects a missing or overflowing number, and one not directly followed by a newline.
    if (error != std::errc() || digits == 0 || digits >= afterName.size() || afterName[digits] != '\n')
        return ok_ = false, std::nullopt;
    const std::string_view body = afterName.substr(digits + 1);
    // Compared without adding to length, so a huge stored number cannot wrap around.
    if (body.size() <= length || body[length] != '\n') return ok_ = false, std::nullopt;
    rest_ = body.substr(length + 1);
    return body.substr(0, length);
}

bool RecordReader::AtEnd() const { return ok_ && rest_ == "end\n"; }

} // namespace vellicor
