#pragma once
// Names of the private clipboard formats under which project nodes and tags
// are copied; every instance of the tool registers the same names.
namespace velmora::tool {

inline constexpr const char* kClipboardDriver = "TarnDriver";
inline constexpr const char* kClipboardNetWork = "TarnNetWork";
inline constexpr const char* kClipboardSerialPort = "TarnSerialPort";
inline constexpr const char* kClipboardDevice = "TarnDevice";
inline constexpr const char* kClipboardGroup = "TarnGroup";
inline constexpr const char* kClipboardItem = "TarnItem";

inline constexpr const char* kClipboardFormatNames[] = {kClipboardDriver, kClipboardNetWork, kClipboardSerialPort,
                                                        kClipboardDevice, kClipboardGroup,   kClipboardItem};

}  // namespace velmora::tool
