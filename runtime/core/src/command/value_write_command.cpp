/*
 * Carries one text write from the queue to its tag. AddValueWrite queues a command with its own
 * copy of the text, and Execute converts it and either sets a memory tag or hands the value to the
 * driver.
 */
#include "command/value_write_command.h"

#include <memory>

#include "command/command_queue.h"
#include "command/value_from_text.h"
#include "driver/driver_host.h"
#include "driver/driver_plugin.h"
#include "project/run_device.h"
#include "project/run_driver.h"
#include "project/run_tag.h"

namespace velmora {

std::optional<CommandTarget> CValueWriteCommand::Target() const {
    // Area, start and count stay 0, so two writes to one tag compare equal.
    return CommandTarget{CommandKind::ValueWrite, m_tag};
}

void CValueWriteCommand::Execute(CCommandQueue& queue) {
    if (!m_tag) return;
    // Converting here rather than when queued merges a bit field into the tag's value at execution
    // time.
    const OwnedTagValue value = ValueFromText(*m_tag, m_text);
    const bool unchanged = TagValuesEqual(value.Get(), m_tag->Snapshot().value.Get());
    // With at most one command waiting, an unchanged value is still written.
    if (unchanged && queue.WaitingCount() > 1) return;
    CRunDriver* driver = m_tag->GetDevice().GetDriver();
    if (!driver) {
        // A memory tag: its registers show what XML-DA clients read.
        m_tag->SetServerValue(value.Get());
        return;
    }
    if (CDriverPlugin* plugin = PluginOf(*driver)) plugin->SetTagValue(m_tag->DriverTagHandle(), &value.Get());
}

bool AddValueWrite(CCommandQueue& queue, CRunTag* tag, std::string_view text) {
    return queue.Add(std::make_unique<CValueWriteCommand>(tag, std::string(text)));
}

}  // namespace velmora
