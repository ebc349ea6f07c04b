#pragma once
// How a fuzz input is split: a few leading bytes that choose what to do, then texts separated by
// NUL bytes, then the file itself (which may hold NUL bytes of its own).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor::fuzz {

class InputReader {
public:
    explicit InputReader(std::string_view input) : rest_(input) {}
    // The next byte; 0 once the input is used up.
    unsigned char Byte() {
        if (rest_.empty()) return 0;
        const auto b = static_cast<unsigned char>(rest_.front());
        rest_.remove_prefix(1);
        return b;
    }
    // The text up to the next NUL (which is taken too), or all that is left.
    std::string Text() {
        const size_t end = rest_.find('\0');
        std::string text(rest_.substr(0, end));
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        return text;
    }
    std::string_view Rest() const { return rest_; }

private:
    std::string_view rest_;
};

// Picks one of the names by a byte, or the given text when the byte says so or there are none.
inline std::string NameOf(unsigned char choice, const std::vector<std::string>& names, const std::string& text) {
    if (names.empty() || (choice & 0x80) != 0) return text;
    return names[choice % names.size()];
}

} // namespace vellicor::fuzz
