/*
 * Tests a text against a wildcard pattern. Both are converted from UTF-8 to wide characters and
 * folded by the same rule, then the pattern is cut into tokens and one loop walks text and tokens
 * together, going back to the latest star on a mismatch. Input that cannot be converted matches
 * nothing.
 */
#include "xmlda/name_pattern.h"

#include <optional>
#include <string>
#include <vector>

#include "common/text_convert.h"

namespace velmora::www {
namespace {

// Every token but the star stands for exactly one character, so a match needs
// only the classic backtrack to the last star: time is text length x pattern length.
struct Token {
    // kNever fits no character, so one such token makes the whole pattern fail, even against an
    // empty text.
    enum Kind { kStar, kAny, kDigit, kClass, kChar, kNever };
    explicit Token(Kind k, char16_t c = 0) : kind(k), ch(c) {}
    Kind kind;
    char16_t ch;
    bool negated = false;
    std::u16string ranges;  // pairs: first, last
};

char16_t Fold(char16_t c, bool caseSensitive) {
    // Only a to z are folded; accented and other letters compare exactly in both modes.
    return (!caseSensitive && c >= u'a' && c <= u'z') ? c - u'a' + u'A' : c;
}

Token ParseClass(const std::u16string& pattern, std::size_t& pos, bool caseSensitive) {
    Token token(Token::kClass);
    if (pos < pattern.size() && pattern[pos] == u'!') {
        token.negated = true;
        ++pos;
    }
    // A "]" straight after the opening closes the class: "[]" fits no character and "[!]" fits
    // any.
    while (pos < pattern.size() && pattern[pos] != u']') {
        const char16_t first = Fold(pattern[pos++], caseSensitive);
        if (pos < pattern.size() && pattern[pos] == u'-') {
            ++pos;
            // A range without its last character, as in "[a-]", spoils the pattern instead of
            // taking the dash literally.
            if (pos >= pattern.size() || pattern[pos] == u']') return Token(Token::kNever);
            token.ranges += first;
            token.ranges += Fold(pattern[pos++], caseSensitive);
        } else {
            // A single character is stored as a range of one, so "[a-cx]" becomes the pairs A-C
            // and X-X when case is ignored.
            token.ranges += first;
            token.ranges += first;
        }
    }
    if (pos >= pattern.size()) return Token(Token::kNever);
    ++pos;  // the closing ']'
    return token;
}

std::vector<Token> Tokenize(const std::u16string& pattern, bool caseSensitive) {
    std::vector<Token> tokens;
    for (std::size_t pos = 0; pos < pattern.size();) {
        const char16_t c = pattern[pos++];
        switch (c) {
        case u'*': tokens.emplace_back(Token::kStar); break;
        case u'?': tokens.emplace_back(Token::kAny); break;
        case u'#': tokens.emplace_back(Token::kDigit); break;
        case u'[': tokens.push_back(ParseClass(pattern, pos, caseSensitive)); break;
        default: tokens.emplace_back(Token::kChar, Fold(c, caseSensitive)); break;
        }
    }
    return tokens;
}

bool MatchesOne(const Token& token, char16_t c) {
    switch (token.kind) {
    case Token::kAny: return true;
    case Token::kDigit: return c >= u'0' && c <= u'9';
    case Token::kChar: return c == token.ch;
    case Token::kClass: {
        bool listed = false;
        for (std::size_t i = 0; i + 1 < token.ranges.size() && !listed; i += 2) {
            listed = c >= token.ranges[i] && c <= token.ranges[i + 1];
        }
        return listed != token.negated;
    }
    case Token::kStar:
    case Token::kNever: break;
    }
    return false;
}

}  // namespace

bool MatchNamePattern(std::string_view text, std::string_view pattern, bool caseSensitive) {
    std::optional<std::u16string> chars = Utf8ToWide(text);
    const std::optional<std::u16string> patternChars = Utf8ToWide(pattern);
    if (!chars || !patternChars) return false;
    for (char16_t& c : *chars) c = Fold(c, caseSensitive);
    const std::vector<Token> tokens = Tokenize(*patternChars, caseSensitive);

    std::size_t t = 0, p = 0;
    std::size_t starToken = std::string::npos, starText = 0;
    while (t < chars->size()) {
        if (p < tokens.size() && tokens[p].kind == Token::kStar) {
            // The star first takes nothing; its place is kept so that it can take more later.
            starToken = p++;
            starText = t;
        } else if (p < tokens.size() && MatchesOne(tokens[p], (*chars)[t])) {
            ++p;
            ++t;
        } else if (starToken != std::string::npos) {
            // The latest star swallows one more character and the tokens after it start over. For
            // "*ab" on "aab", "b" fails at the second "a", so the star takes the first "a" and
            // "ab" then fits.
            p = starToken + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < tokens.size() && tokens[p].kind == Token::kStar) ++p;
    // Stars left over may stand for nothing; any other token left means the text was too short.
    return p == tokens.size();
}

}  // namespace velmora::www
