#pragma once
// A gate that callback threads pass together at little cost, and that a thread
// switching the callbacks' target waits on until every thread inside has left.
// Each passing thread counts itself on a cache line of its own (threads share
// a line only past kLines threads), so passing threads never contend.
#include <array>
#include <atomic>
#include <cstddef>

namespace velmora {

class CCallbackGate {
public:
    static constexpr size_t kLines = 64;

    // Inside the gate while it lives.
    class CPass {
    public:
        explicit CPass(CCallbackGate& gate);
        ~CPass() { m_count.fetch_sub(1, std::memory_order_release); }
        CPass(const CPass&) = delete;
        CPass& operator=(const CPass&) = delete;

    private:
        std::atomic<int>& m_count;
    };

    // Waits until every thread that entered before the call has left, by
    // seeing each line empty once. After a target was stored (sequentially
    // consistent) before the call, no thread reaches the old one any more.
    void WaitForPassing() const;

private:
    struct alignas(64) CLine {
        std::atomic<int> inside{0};
    };
    std::array<CLine, kLines> m_lines;
};

}  // namespace velmora
