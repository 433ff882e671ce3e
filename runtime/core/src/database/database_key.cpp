#include "database/database_key.h"

#include <cstring>

#include "common/profile_store.h"

namespace velmora {

namespace {
constexpr const char* kDeliveredKey = "k3v9p2m6";
}

std::string ReadDatabaseKey() {
    return ReadRunTimeString(kDatabaseKeySection, kDatabaseKeyName, kDeliveredKey);
}

void WipeSecret(std::string& secret) {
    if (!secret.empty()) explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

}  // namespace velmora
