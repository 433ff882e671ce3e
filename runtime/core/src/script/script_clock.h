#pragma once
// Time sources of the script engine, injectable for tests.
#include <chrono>
#include <cstdint>

namespace velmora {

class IScriptClock {
public:
    virtual ~IScriptClock() = default;
    // Milliseconds of a steady counter that wraps at 32 bits.
    virtual uint32_t TickMs() = 0;
    // Wall clock, read as local time.
    virtual std::chrono::system_clock::time_point Now() = 0;
};

class CSystemScriptClock final : public IScriptClock {
public:
    uint32_t TickMs() override {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    }
    std::chrono::system_clock::time_point Now() override { return std::chrono::system_clock::now(); }
};

}  // namespace velmora
