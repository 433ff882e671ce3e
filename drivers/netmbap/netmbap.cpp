// Modbus TCP (MBAP) over TCP; newer framework with the failure count and the transaction identifier check.
#include "framework/channel/plugin_entry.h"

VELMORA_DRIVER_PLUGIN(kNetMbap)
