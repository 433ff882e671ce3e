#pragma once
// Browse name filters: "*" any run, "?" any one character, "#" one digit,
// "[a-c]" / "[!a-c]" one character of (or not of) a class, anything else itself.
#include <string_view>

namespace velmora::www {

// True when the whole text matches the whole pattern. Without the case flag
// letters a to z compare as A to Z. A class not closed by "]" matches nothing.
bool MatchNamePattern(std::string_view text, std::string_view pattern, bool caseSensitive);

}  // namespace velmora::www
