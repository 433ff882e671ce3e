#pragma once
// The replies being built are charged to the request a worker serves as their
// texts grow, and the reply it sends by the bytes that reply holds, counting
// what its building charged: all of it comes out of the budget of replies in
// flight that all workers share. A request whose reply finds no room there
// ends with CReplyBudgetFull and builds nothing more.
#include <cstddef>
#include <stdexcept>

#include "web/byte_budget.h"

namespace velmora::www {

class CReplyBudgetFull : public std::runtime_error {
public:
    CReplyBudgetFull() : std::runtime_error("Too many replies in flight") {}
};

// While alive, the reply texts that grow on this thread are charged to the share.
class CReplyCharging {
public:
    explicit CReplyCharging(CByteShare& share);
    ~CReplyCharging();
    CReplyCharging(const CReplyCharging&) = delete;
    CReplyCharging& operator=(const CReplyCharging&) = delete;

private:
    CByteShare* const m_outer;
};

// Charges a reply text's growth to the share of the request this thread
// serves; nothing when it serves none. Throws CReplyBudgetFull when it does not fit.
void ChargeReplyGrowth(std::size_t bytes);
// Charges the share up to the bytes the request's reply holds: what building
// the reply charged counts toward them, so a reply handed on is not charged
// again. Throws CReplyBudgetFull when the rest does not fit.
void ChargeReplyHeld(std::size_t bytes);

}  // namespace velmora::www
