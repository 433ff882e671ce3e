#pragma once
// A unit of work for the command worker: a register write from a Modbus master,
// a value write, or a clock synchronisation.
#include <cstddef>

namespace velmora {

class CCommandQueue;

enum class CommandKind : int { RegisterWrite = 1, ValueWrite = 2, ClockSync = 3 };

class CQueuedCommand {
public:
    virtual ~CQueuedCommand() = default;
    // Runs on the worker; `queue` tells how many commands are still waiting.
    virtual void Execute(CCommandQueue& queue) = 0;
    virtual CommandKind Kind() const = 0;
    // True when this command repeats `newest` exactly (the newer one is dropped).
    virtual bool Repeats(const CQueuedCommand& newest) const = 0;
    // True when it points at tags, units or drivers that a stop deletes.
    virtual bool HoldsRuntimeObjects() const = 0;
};

}  // namespace velmora
