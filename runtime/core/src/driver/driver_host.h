#pragma once
// The host side of the driver plug-ins: loading a driver's library, creating
// its channels, devices and tags in the plug-in at start, releasing them at
// stop, and the callbacks through which the plug-ins report values, frames and
// finished device polls.
#include <filesystem>
#include <string>

#include "project/run_context.h"

namespace velmora {

class CFrameMonitor;
class CRunChannel;
class CRunDevice;
class CRunDriver;
class CRunTag;
class CDriverPlugin;

// Loader for CRunContext: loads the library and installs the runtime's
// callbacks (also when the library did not load: the calls then do nothing).
DriverPluginLoad LoadDriverPlugin(const std::filesystem::path& library);

// The driver's plug-in object, none when the driver has none.
CDriverPlugin* PluginOf(CRunDriver& driver);

// Creates every channel, device and tag in the plug-in and starts polling
// (a polling time of 100 ms or less becomes 100).
void StartDriver(CRunDriver& driver);
// Stops polling (the plug-in deletes its devices and tags), then releases every channel.
void StopDriver(CRunDriver& driver);

// "COM%d:" up to COM9, "\\.\COM%d" from COM10 on; `port` counts from 0.
std::string SerialPortName(int port);

// Frames of every driver go to this monitor (none drops them).
void SetDriverFrameMonitor(CFrameMonitor* monitor);

}  // namespace velmora
