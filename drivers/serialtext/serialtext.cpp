// Modbus ASCII over a serial port; older framework.
#include "framework/channel/plugin_entry.h"

VELMORA_DRIVER_PLUGIN(kSerialText)
