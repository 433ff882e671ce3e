// Modbus RTU over a serial port; newer framework with the serial write-delay rules.
#include "framework/channel/plugin_entry.h"

VELMORA_DRIVER_PLUGIN(kSerialFrame)
