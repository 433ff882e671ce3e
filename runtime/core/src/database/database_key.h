#pragma once
// The key of the history and user databases: a runtime profile setting
// (section "Database", value "Key") with the key of the delivered files as default.
// The key is never logged or shown.
#include <string>

namespace velmora {

inline constexpr const char* kDatabaseKeySection = "Database";
inline constexpr const char* kDatabaseKeyName = "Key";
// The key of the delivered files, the setting's default.
inline constexpr const char* kDeliveredDatabaseKey = "k3v9p2m6";

std::string ReadDatabaseKey();

// Overwrites the text's bytes before it is released.
void WipeSecret(std::string& secret);

}  // namespace velmora
