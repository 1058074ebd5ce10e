/*
 * Cuts a line into words in one left-to-right pass, resolving quotes and escapes. Each word keeps
 * its decoded text beside its raw spelling and notes whether it began quoted, which lets callers
 * tell a quoted word from a bare keyword.
 */
#include "automation/ScriptLexer.h"

#include "automation/ScriptError.h"

namespace corvel {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::vector<ScriptWord> ScriptLexer::split(std::string_view line) {
    std::vector<ScriptWord> words;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && isSpace(line[i])) ++i;
        if (i >= line.size() || line[i] == '#') break;

        ScriptWord word;
        const std::size_t start = i;
        if (line[i] == '"') {
            word.startsQuoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // A backslash that ends the line leaves closed false, so it is reported as an
                    // unclosed quote.
                    if (i >= line.size()) break;
                    const char escaped = line[i++];
                    if (escaped != '"' && escaped != '\\') {
                        throw ScriptError(std::string("unknown escape \\") + escaped +
                                          " in a quoted word (only \\\" and \\\\ are escapes)");
                    }
                    word.text += escaped;
                } else {
                    word.text += c;
                }
            }
            if (!closed) throw ScriptError("a quoted word is not closed");
            // Taken before the plain part is appended, and counted in decoded characters:
            // "Panel".activeSelf gives 5, with Panel.activeSelf as the text.
            word.quotedLength = word.text.size();
        }
        // The plain part: the whole word, or what follows a quoted part ("Panel".activeSelf).
        // A '#' right after a closing quote starts a comment, as it does after a space.
        const bool commentFollows = word.startsQuoted && i < line.size() && line[i] == '#';
        while (!commentFollows && i < line.size() && !isSpace(line[i])) {
            // This also rejects a second quoted part directly after the first, as in "a""b".
            if (line[i] == '"') throw ScriptError("a double quote inside a word");
            word.text += line[i++];
        }
        // By now i is just past the word, so raw includes the quotes and backslashes that text
        // lacks; an empty "" still makes a word.
        word.raw = std::string(line.substr(start, i - start));
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace corvel
