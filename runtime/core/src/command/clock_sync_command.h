#pragma once
// A clock synchronisation of the drivers (kind 3): runs the handler the runtime
// manager gives it (its SyncClocks) with the interval and the date and time.
#include <functional>

#include "command/queued_command.h"

namespace velmora {

struct ClockSyncRequest {
    int interval = 0;
    int year = 0;
    int month = 0;
    int dayOfWeek = 0;  // Sunday 0
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Answers the synchronisation's result, which nobody uses.
using ClockSyncHandler = std::function<int(const ClockSyncRequest&)>;

class CClockSyncCommand final : public CQueuedCommand {
public:
    CClockSyncCommand(const ClockSyncRequest& request, ClockSyncHandler handler)
        : m_request(request), m_handler(std::move(handler)) {}

    void Execute(CCommandQueue& queue) override;
    CommandKind Kind() const override { return CommandKind::ClockSync; }
    // Clock synchronisations are always queued.
    std::optional<CommandTarget> Target() const override { return std::nullopt; }
    bool HoldsRuntimeObjects() const override { return false; }

private:
    ClockSyncRequest m_request;
    ClockSyncHandler m_handler;
};

void AddClockSync(CCommandQueue& queue, const ClockSyncRequest& request, ClockSyncHandler handler);

}  // namespace velmora
