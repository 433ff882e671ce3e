// Modbus RTU frames in UDP datagrams; older framework.
#include "framework/channel/plugin_entry.h"

VELMORA_DRIVER_PLUGIN(kDgramFrame)
