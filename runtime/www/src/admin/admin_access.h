#pragma once
// Which clients may call the administration methods that change the host, the
// clock, the project, the history or the runtime's life: the addresses of the
// runtime profile value [WebServer] AdminClients (comma-separated; default
// loopback only). Reading methods answer everyone.
#include <string>
#include <string_view>

namespace velmora::www {

inline constexpr const char* kAdminClientsSetting = "AdminClients";
inline constexpr const char* kDefaultAdminClients = "127.0.0.1,::1";

// Reads the setting anew; the address compares exactly.
bool IsAdminClient(std::string_view remoteAddress);
// The SOAP 1.2 fault a client outside the list receives.
std::string AdminRefusalText();

}  // namespace velmora::www
