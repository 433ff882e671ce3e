#include "binding/callback_gate.h"

#include <thread>

namespace velmora {
namespace {

std::atomic<unsigned> g_threadsSeen{0};
thread_local int t_line = -1;

size_t LineOfThisThread() {
    if (t_line < 0) t_line = static_cast<int>(g_threadsSeen.fetch_add(1, std::memory_order_relaxed) % CCallbackGate::kLines);
    return static_cast<size_t>(t_line);
}

}  // namespace

// Sequentially consistent with the target's store and the waiter's loads: either
// the waiter sees this thread inside, or this thread sees the new target.
CCallbackGate::CPass::CPass(CCallbackGate& gate) : m_count(gate.m_lines[LineOfThisThread()].inside) {
    m_count.fetch_add(1, std::memory_order_seq_cst);
}

void CCallbackGate::WaitForPassing() const {
    for (const CLine& line : m_lines) {
        while (line.inside.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
    }
}

}  // namespace velmora
