// Writes an empty history database keyed with the delivered key (whatever the
// builder's own profile says); an existing one keeps its rows.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "database/database_key.h"
#include "database/history_schema.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_datalog <path of DataLog.db>\n");
        return 2;
    }
    const std::filesystem::path path = argv[1];
    const int rc = velmora::CreateHistoryDatabase(path, velmora::kDeliveredDatabaseKey);
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "make_datalog: %s: %s\n", path.c_str(), sqlite3_errstr(rc));
        return 1;
    }
    std::error_code ignored;
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ignored);
    return 0;
}
