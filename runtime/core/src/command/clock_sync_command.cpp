/*
 * Wraps a request and its handler in a queued command; executing it calls the handler and ignores
 * its result.
 */
#include "command/clock_sync_command.h"

#include <memory>

#include "command/command_queue.h"

namespace velmora {

void CClockSyncCommand::Execute(CCommandQueue&) {
    // Calling an empty std::function would throw, so a command without a handler does nothing.
    if (m_handler) m_handler(m_request);
}

void AddClockSync(CCommandQueue& queue, const ClockSyncRequest& request, ClockSyncHandler handler) {
    queue.Add(std::make_unique<CClockSyncCommand>(request, std::move(handler)));
}

}  // namespace velmora
