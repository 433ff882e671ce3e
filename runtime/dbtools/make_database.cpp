// Writes an empty database keyed with the delivered key (whatever the builder's
// own profile says): the history database or the user database. An existing
// file keeps its rows.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "database/database_key.h"
#include "database/database_schema.h"

int main(int argc, char** argv) {
    const std::string kind = argc == 3 ? argv[1] : "";
    if (kind != "history" && kind != "users") {
        std::fprintf(stderr, "usage: make_database history|users <path>\n");
        return 2;
    }
    const std::filesystem::path path = argv[2];
    const int rc = kind == "history" ? velmora::CreateHistoryDatabase(path, velmora::kDeliveredDatabaseKey)
                                     : velmora::CreateUserDatabase(path, velmora::kDeliveredDatabaseKey);
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "make_database: %s: %s\n", path.c_str(), sqlite3_errstr(rc));
        return 1;
    }
    std::error_code ignored;
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ignored);
    return 0;
}
