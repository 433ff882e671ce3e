#pragma once
// A value written as text to one tag (kind 2), from the XML-DA Write and the
// scripts: a device tag's value goes to its device through the driver, a memory
// tag takes the value with quality 192, a time stamp, its event and its registers.
#include <string>
#include <string_view>

#include "command/queued_command.h"

namespace velmora {

class CRunTag;

class CValueWriteCommand final : public CQueuedCommand {
public:
    CValueWriteCommand(CRunTag* tag, std::string text) : m_tag(tag), m_text(std::move(text)) {}

    void Execute(CCommandQueue& queue) override;
    CommandKind Kind() const override { return CommandKind::ValueWrite; }
    // The tag.
    std::optional<CommandTarget> Target() const override;
    bool HoldsRuntimeObjects() const override { return true; }

private:
    CRunTag* m_tag;
    std::string m_text;
};

// Queues a value write; false when it replaced a waiting write of the same tag.
bool AddValueWrite(CCommandQueue& queue, CRunTag* tag, std::string_view text);

}  // namespace velmora
