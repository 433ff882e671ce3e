#pragma once
// The shared value record and its codes, under the plug-in side's names.
#include "common/tag_value_record.h"

namespace velmora::drivers {

using velmora::TagValue;
using enum velmora::TagType;
using enum velmora::Quality;

}  // namespace velmora::drivers
