/*
 * Feeds single script lines to ScriptLexer::split and checks the words that come back: their text,
 * what is remembered about quotes, which ones read as numbers, and which lines are refused with a
 * ScriptError. The loops print the input line on failure to show which case broke.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/ScriptError.h"
#include "automation/ScriptLexer.h"

using namespace corvel;

namespace {

struct SplitCase {
    const char* line;
    std::vector<std::string> texts;
};

// Keeps only the text, so quoted and bare words compare alike here.
std::vector<std::string> textsOf(const std::vector<ScriptWord>& words) {
    std::vector<std::string> texts;
    for (const ScriptWord& w : words) texts.push_back(w.text);
    return texts;
}

}  // namespace

TEST(ScriptLexer, SplitsWordsQuotesEscapesAndComments) {
    // A # opens a comment at the start of a word or right after a closing quote, but inside a bare
    // word such as Gauge#1 it is kept. An empty pair of quotes still makes a word, and a trailing
    // \r counts as space.
    const std::vector<SplitCase> cases = {
        {"", {}},
        {"   \t  ", {}},
        {"# a whole-line comment", {}},
        {"frames   10\r", {"frames", "10"}},
        {"expect text Label \"two words\"", {"expect", "text", "Label", "two words"}},
        {R"(type F "say \"hi\" \\ bye")", {"type", "F", R"(say "hi" \ bye)"}},
        {"expect log \"# not a comment\" # a comment", {"expect", "log", "# not a comment"}},
        {"print Gauge#1.count", {"print", "Gauge#1.count"}},
        {"print a#b # note", {"print", "a#b"}},
        {"expect log \"x\"# right after the quote", {"expect", "log", "x"}},
        {"expect text \"\" \"\"", {"expect", "text", "", ""}},
        {"print \"Main Panel\".activeSelf", {"print", "Main Panel.activeSelf"}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(textsOf(ScriptLexer::split(c.line)), c.texts) << c.line;
    }
}

TEST(ScriptLexer, KeepsWhatWasQuotedApart) {
    const std::vector<ScriptWord> words =
        ScriptLexer::split(R"(print "Main \"A\"".position "-3" -3 2.5)");
    ASSERT_EQ(words.size(), 5u);
    EXPECT_TRUE(words[1].startsQuoted);
    // quoted() needs the quotes to span the whole word; here .position follows them.
    EXPECT_FALSE(words[1].quoted());
    // quotedLength counts characters after unescaping: Main "A" is 8, and the rest is .position.
    EXPECT_EQ(words[1].text.substr(0, words[1].quotedLength), "Main \"A\"");
    EXPECT_EQ(words[1].raw, R"("Main \"A\"".position)");
    // A quoted number is a text: "-3" is not the number -3.
    EXPECT_TRUE(words[2].quoted());
    EXPECT_FALSE(words[2].number().has_value());
    EXPECT_EQ(words[3].integer(), -3);
    EXPECT_EQ(words[4].number(), 2.5);
    EXPECT_FALSE(words[4].integer().has_value());
}

TEST(ScriptLexer, NumbersArePlainDecimalOnly) {
    for (const char* bad :
         {"1e3", "0x10", "+2", "2.", ".5", "-", "1.2.3", "12a", "99999999999999999999"}) {
        EXPECT_FALSE(ScriptLexer::split(bad).at(0).integer().has_value()) << bad;
        // Twenty digits overflow a 64-bit integer but still fit a double's range, so only
        // integer() is checked for that one.
        if (std::string(bad) != "99999999999999999999") {
            EXPECT_FALSE(ScriptLexer::split(bad).at(0).number().has_value()) << bad;
        }
    }
}

TEST(ScriptLexer, MalformedQuotingIsAnError) {
    // In the fourth case the backslash escapes the last quote, so the text is never closed.
    for (const char* bad : {"type F \"never closed", "type F \"bad \\n escape\"", "print a\"b\"",
                            "type F \"ends in backslash\\", "print \"a\"\"b\""}) {
        EXPECT_THROW(ScriptLexer::split(bad), ScriptError) << bad;
    }
}
