#include "platform/core/JsonText.h"

#include <cstddef>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace corvel {

namespace {

using Json = nlohmann::json;

// Reads through the text keeping nothing but the first failure and its place.
class FailureFinder : public nlohmann::json_sax<Json> {
  public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& failure) override {
        failed = true;
        at = position;
        token = lastToken;
        id = failure.id;
        what = failure.what();
        return false;
    }

    bool failed = false;
    std::size_t at = 0;  // characters read when it failed
    std::string token;
    int id = 0;
    std::string what;
};

// "line L, column C" of the character at offset (both from 1, as editors count them).
std::string place(std::string_view text, std::size_t offset) {
    if (offset > text.size()) offset = text.size();
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

// A text cut to at most limit characters, "..." marking the cut: a token in a message may be a
// whole line of digits or a long string.
std::string shortened(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text;
    return text.substr(0, limit) + "...";
}

}  // namespace

std::string jsonTextFailure(std::string_view text) {
    FailureFinder finder;
    Json::sax_parse(text.begin(), text.end(), &finder);
    if (!finder.failed) return "";
    // A number the library cannot hold (406: "number overflow"): the token ends where reading
    // stopped, so it starts its own length before.
    if (finder.id == 406) {
        const std::size_t start =
            finder.at >= finder.token.size() ? finder.at - finder.token.size() : 0;
        return place(text, start) + ": the number " + shortened(finder.token, 40) +
               " is too large for a number";
    }
    // The library's own reason, without its code and its own count of the place: "syntax error
    // while parsing value - unexpected end of input; expected '[', '{', or a literal".
    std::string reason = finder.what;
    const std::size_t column = reason.find(", column ");
    const std::size_t colon = reason.find(": ", column == std::string::npos ? 0 : column);
    if (colon != std::string::npos) reason = reason.substr(colon + 2);
    // The place of the last character read, the one that does not fit.
    return place(text, finder.at > 0 ? finder.at - 1 : 0) + ": " + shortened(reason, 200);
}

std::string oneLineText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code >= 0x20 && code != 0x7f) {
            shown += c;
            continue;
        }
        switch (c) {
            case '\n':
                shown += "\\n";
                break;
            case '\r':
                shown += "\\r";
                break;
            case '\t':
                shown += "\\t";
                break;
            case '\b':
                shown += "\\b";
                break;
            case '\f':
                shown += "\\f";
                break;
            default: {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
                shown += escape;
            }
        }
    }
    return shown;
}

}  // namespace corvel
