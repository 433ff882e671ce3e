#include "text/unique_name.h"

#include <climits>

#include "common/utf8_text.h"

namespace velmora::tool {
namespace {

// The value of the digits, saturating at LLONG_MAX.
long long DigitsValue(std::string_view digits) {
    long long value = 0;
    for (char c : digits) {
        const int digit = c - '0';
        if (value > (LLONG_MAX - digit) / 10) return LLONG_MAX;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

bool MakeUniqueText(std::string& name, const std::function<bool(std::string_view)>& taken) {
    if (!taken(name)) return true;
    std::string base = Utf8Prefix(name, kMaxNameChars);
    const std::size_t digitsStart = base.find_last_not_of("0123456789") + 1;
    long long counter = 1;
    if (digitsStart < base.size()) {
        const long long digits = DigitsValue(std::string_view(base).substr(digitsStart));
        if (digits >= INT_MAX) return false;
        counter = digits + 1;
        base.erase(digitsStart);
    }
    for (; counter <= INT_MAX; ++counter) {
        const std::string number = std::to_string(counter);
        if (number.size() >= kMaxNameChars) return false;
        std::string candidate = Utf8Prefix(base, kMaxNameChars - number.size()) + number;
        if (!taken(candidate)) {
            name = std::move(candidate);
            return true;
        }
    }
    return false;
}

}  // namespace velmora::tool
