/*
 * Charges go through a thread-local pointer to the current share; each charging scope saves the
 * previous pointer and puts it back, so scopes must end in reverse order.
 */
#include "web/reply_charge.h"

namespace velmora::www {
namespace {

thread_local CByteShare* t_share = nullptr;

}  // namespace

CReplyCharging::CReplyCharging(CByteShare& share) : m_outer(t_share) { t_share = &share; }

CReplyCharging::~CReplyCharging() { t_share = m_outer; }

void ChargeReplyGrowth(std::size_t bytes) {
    if (t_share && !t_share->Grow(bytes)) throw CReplyBudgetFull();
}

void ChargeReplyHeld(std::size_t bytes) {
    if (t_share && bytes > t_share->Bytes()) ChargeReplyGrowth(bytes - t_share->Bytes());
}

}  // namespace velmora::www
