#pragma once
// A unit of work for the command worker: a register write from a Modbus master,
// a value write, or a clock synchronisation.
#include <optional>

#include "command/command_target.h"

namespace velmora {

class CCommandQueue;

class CQueuedCommand {
public:
    virtual ~CQueuedCommand() = default;
    // Runs on the worker; `queue` tells how many commands are still waiting.
    virtual void Execute(CCommandQueue& queue) = 0;
    virtual CommandKind Kind() const = 0;
    // What the command writes; a newer write to the same target replaces it.
    // None for commands that are always queued.
    virtual std::optional<CommandTarget> Target() const = 0;
    // True when it points at tags, units or drivers that a stop deletes.
    virtual bool HoldsRuntimeObjects() const = 0;
};

}  // namespace velmora
