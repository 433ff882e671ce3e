/*
 * Turns times, packed decimal bits and long texts into the forms script functions return. These
 * functions keep no state, and the time texts use local time.
 */
#include "script/script_texts.h"

#include <cstdio>
#include <ctime>

namespace velmora {

namespace {

std::tm LocalParts(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

}  // namespace

std::string ScriptDayText(std::chrono::system_clock::time_point when) {
    const std::tm local = LocalParts(when);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return text;
}

std::string ScriptTimeText(std::chrono::system_clock::time_point when, bool withMilliseconds) {
    const std::tm local = LocalParts(when);
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    // The second remainder keeps times before the epoch in range: -1 gives 999.
    const int milliseconds = static_cast<int>(((sinceEpoch % 1000) + 1000) % 1000);
    char text[32];
    if (withMilliseconds) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d:%03d", local.tm_hour, local.tm_min, local.tm_sec, milliseconds);
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    }
    return text;
}

double BcdToNumber(uint32_t bits, int bitCount, bool reversed) {
    if (bitCount == 16) {
        bits &= 0xFFFFu;
        // Reversed exchanges the two bytes: 0x1234 reads as 3412 instead of 1234.
        if (reversed) bits = ((bits & 0xFFu) << 8) | (bits >> 8);
    } else if (reversed) {
        // Only the 16-bit halves change places: 0x12345678 becomes 0x56781234.
        bits = (bits << 16) | (bits >> 16);
    }
    double sum = 0;
    double weight = 1;
    for (int group = 0; group < bitCount / 4; ++group) {
        // Four-bit groups above 9 are not rejected: 0x1A gives 10 + 10 = 20.
        sum += static_cast<double>((bits >> (4 * group)) & 0xFu) * weight;
        weight *= 10;
    }
    return sum;
}

std::string CutUtf8(std::string text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // Steps back while the first dropped byte continues a character. Cutting "abcé" (five bytes)
    // to four leaves "abc".
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) --end;
    text.resize(end);
    return text;
}

}  // namespace velmora
