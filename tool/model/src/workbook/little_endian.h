#pragma once
// Little-endian fields of the compound file and BIFF records. Readers take a
// pointer the caller has already checked against the bytes present.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace velmora::tool::workbook {

inline uint16_t Le16(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

inline uint32_t Le32(const char* p) {
    return Le16(p) | (static_cast<uint32_t>(Le16(p + 2)) << 16);
}

inline uint64_t Le64(const char* p) {
    return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32);
}

inline double LeDouble(const char* p) { return std::bit_cast<double>(Le64(p)); }

inline void PutLe16(std::string& out, uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

inline void PutLe32(std::string& out, uint32_t value) {
    PutLe16(out, static_cast<uint16_t>(value & 0xFFFF));
    PutLe16(out, static_cast<uint16_t>(value >> 16));
}

inline void PutLeDouble(std::string& out, double value) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    PutLe32(out, static_cast<uint32_t>(bits & 0xFFFFFFFF));
    PutLe32(out, static_cast<uint32_t>(bits >> 32));
}

// Overwrites four bytes at an offset the caller has written before.
inline void PatchLe32(std::string& out, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace velmora::tool::workbook
