// Modbus ASCII frames over a TCP connection; older framework.
#include "framework/channel/plugin_entry.h"

VELMORA_DRIVER_PLUGIN(kNetText)
