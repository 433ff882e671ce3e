/*
 * Reads the database key from the runtime profile and erases strings that hold secrets.
 */
#include "database/database_key.h"

#include <cstring>

#include "common/profile_store.h"

namespace velmora {

std::string ReadDatabaseKey() {
    return ReadRunTimeString(kDatabaseKeySection, kDatabaseKeyName, kDeliveredDatabaseKey);
}

void WipeSecret(std::string& secret) {
    // Unlike a plain memset, explicit_bzero is not optimised away.
    if (!secret.empty()) explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

}  // namespace velmora
