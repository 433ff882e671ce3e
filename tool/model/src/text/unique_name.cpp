#include "text/unique_name.h"

#include <algorithm>
#include <climits>
#include <iterator>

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

long long CTakenNumbers::Skip(const std::string& base, long long number) const {
    const auto runs = m_runs.find(base);
    if (runs == m_runs.end()) return number;
    auto run = runs->second.upper_bound(number);
    if (run == runs->second.begin()) return number;
    --run;
    return number < run->second ? run->second : number;
}

void CTakenNumbers::Note(const std::string& base, long long first, long long end) {
    if (first >= end) return;
    std::map<long long, long long>& runs = m_runs[base];
    // Joins the runs that overlap or touch [first, end).
    auto run = runs.upper_bound(first);
    if (run != runs.begin() && std::prev(run)->second >= first) --run;
    while (run != runs.end() && run->first <= end) {
        first = std::min(first, run->first);
        end = std::max(end, run->second);
        run = runs.erase(run);
    }
    runs.emplace(first, end);
}

bool MakeUniqueText(std::string& name, const std::function<bool(std::string_view)>& taken, CTakenNumbers* known) {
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
    const long long first = counter;
    for (; counter <= INT_MAX; ++counter) {
        if (known) counter = known->Skip(base, counter);
        if (counter > INT_MAX) break;
        const std::string number = std::to_string(counter);
        if (number.size() >= kMaxNameChars) return false;
        std::string candidate = Utf8Prefix(base, kMaxNameChars - number.size()) + number;
        if (!taken(candidate)) {
            if (known) known->Note(base, first, counter);
            name = std::move(candidate);
            return true;
        }
    }
    return false;
}

}  // namespace velmora::tool
