#pragma once
// Unique names within a list: a taken name gets a number at its end, counted
// on from the number it already ends in, within a character limit.
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velmora::tool {

inline constexpr std::size_t kMaxNameChars = 32;

// Runs of numbers found taken after a base, for names that are only ever
// added: a later search from inside a run goes on at its end.
class CTakenNumbers {
public:
    // The first number from `number` on that is not known to be taken.
    long long Skip(const std::string& base, long long number) const;
    // The numbers from `first` to before `end` are taken.
    void Note(const std::string& base, long long first, long long end);

private:
    std::unordered_map<std::string, std::map<long long, long long>> m_runs;  // base: first -> end
};

// Keeps a name that `taken` refuses; else cuts it to kMaxNameChars characters,
// takes off its trailing digits and appends the first free number from their
// value plus 1 (else from 1), shortening the base to stay within the limit.
// False, with the name unchanged, when no free form exists. `known` (when
// given) remembers the numbers found taken, for names that `taken` never
// gives back.
bool MakeUniqueText(std::string& name, const std::function<bool(std::string_view)>& taken,
                    CTakenNumbers* known = nullptr);

}  // namespace velmora::tool
