// Modbus RTU frames over a TCP connection; newer framework.
#include "framework/channel/plugin_entry.h"

VELMORA_DRIVER_PLUGIN(kNetFrame)
