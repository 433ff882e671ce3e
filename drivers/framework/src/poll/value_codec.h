#pragma once
// Turning reply data into tag values and tag values into write requests.
#include <optional>

#include "framework/framing.h"
#include "framework/modbus_pdu.h"
#include "framework/poll_tag.h"
#include "framework/revision.h"
#include "framework/tag_value.h"

namespace velmora::drivers {

// True when every bit or register of the tag lies inside the data.
bool TagInData(const CPollTag& tag, const CReplyData& data, uint16_t packetStart);

// Stores the tag's raw content and gives the value to report, or none when
// the tag reports nothing. The tag must lie inside the data.
std::optional<TagValue> DecodeTag(CPollTag& tag, const CReplyData& data, uint16_t packetStart,
                                  DecodeStyle style);

// The write request for the tag, or none when its area cannot be written.
std::optional<CRequestPdu> EncodeWrite(const CPollTag& tag, const TagValue& value, const CRevisionConfig& revision);

}  // namespace velmora::drivers
