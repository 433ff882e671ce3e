/*
 * Stores the first web administrator at the command line's request and reports the login. One
 * function only looks for the option; the other creates missing databases, opens the user store,
 * picks the password and stores it. A random password is printed, while one from the environment
 * is named only by its variable.
 */
#include "first_administrator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "database/database_folder.h"
#include "database/database_key.h"
#include "database/sqlite_access.h"
#include "users/random_text.h"
#include "users/user_store.h"

namespace velmora {

bool HasAdminPasswordOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], kAdminPasswordOption) == 0) return true;
    }
    return false;
}

bool SetFirstAdministrator() {
    CreateMissingDatabases(ProcessDatabase());
    www::CUserStore users(ProcessDatabase());
    if (!users.Available()) {
        std::fprintf(stderr, "The user database %s is missing.\n", ProcessDatabase().UserPath().c_str());
        return false;
    }
    const char* given = std::getenv(kAdminPasswordVariable);
    // An empty variable counts as unset, so it leads to a random password and not to an empty one.
    const bool random = given == nullptr || *given == '\0';
    std::string password = random ? www::RandomHex(12) : std::string(given);
    // Only the random path can yield an empty string here; SetAdministrator is then not called and
    // the failure is reported.
    const bool stored = !password.empty() && users.SetAdministrator(kFirstAdministrator, password);
    if (!stored) {
        std::fprintf(stderr, "The web administrator could not be stored in %s.\n",
                     ProcessDatabase().UserPath().c_str());
    } else if (random) {
        // Shown this once only; the user database keeps a hash.
        std::printf("Web login: user %s, password %s\n", kFirstAdministrator, password.c_str());
        std::fflush(stdout);
    } else {
        std::printf("Web login: user %s, password from %s\n", kFirstAdministrator, kAdminPasswordVariable);
        std::fflush(stdout);
    }
    // The wipe has to follow the printf above, which still reads the password.
    WipeSecret(password);
    return stored;
}

}  // namespace velmora
