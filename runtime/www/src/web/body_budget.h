#pragma once
// The bytes of request bodies held in memory at once, over all connections.
// A body that does not fit beside those in flight is refused before it is read.
#include <cstddef>
#include <mutex>

namespace velmora::www {

class CBodyBudget {
public:
    explicit CBodyBudget(std::size_t limit) : m_limit(limit) {}
    // Takes the bytes when they fit beside those taken already.
    bool Take(std::size_t bytes);
    void Give(std::size_t bytes);

private:
    std::mutex m_lock;
    std::size_t m_limit;
    std::size_t m_taken = 0;
};

// One request's part of the budget, given back when the request is done.
class CBodyShare {
public:
    explicit CBodyShare(CBodyBudget& budget) : m_budget(budget) {}
    ~CBodyShare() { m_budget.Give(m_bytes); }
    CBodyShare(const CBodyShare&) = delete;
    CBodyShare& operator=(const CBodyShare&) = delete;
    // False when the budget has no room for the bytes more.
    bool Grow(std::size_t bytes);

private:
    CBodyBudget& m_budget;
    std::size_t m_bytes = 0;
};

}  // namespace velmora::www
