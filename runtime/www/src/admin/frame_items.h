#pragma once
// The frame lists of GetAlarmList (driver ring) and GetSMSList (server ring).
#include <cstdint>

#include <pugixml.hpp>

#include "frames/frame_monitor.h"

namespace velmora::www {

// The first running id listed for a client asking from `requested` while the
// ring's next id is `next`: a request above `next` or below 0 counts as 0, and
// at most the last ten frames are listed.
int64_t FirstListedFrameId(int64_t requested, int64_t next);

// One "Items" element per listed frame, oldest first.
void AddFrameItems(pugi::xml_node parent, const CFrameMonitor::Snapshot& frames, int64_t requested);

}  // namespace velmora::www
