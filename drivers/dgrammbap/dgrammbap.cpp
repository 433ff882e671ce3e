// Modbus TCP (MBAP) frames in UDP datagrams; newer framework, areas 0 to 5.
#include "framework/channel/plugin_entry.h"

VELMORA_DRIVER_PLUGIN(kDgramMbap)
