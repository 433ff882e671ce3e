/*
 * Checks that the web port comes from three sources in a fixed order: a local record whose process
 * is running, then a port stored in the profile, then the port of the numbered choice. The tests
 * that write state declare a TempConfigHome first, and the rows of one test share it, so each row
 * sets or clears what it depends on. The last test runs the writing side: record, read back,
 * remove.
 */
#include "common/web_port.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/profile_store.h"
#include "temp_config_home.h"

namespace velmora {
namespace {

TEST(WebPort, ChoicesOneAndTwoGive81And8080AndEveryOtherChoice80) {
    const struct {
        int whichPort;
        int port;
    } cases[] = {{0, 80}, {1, 81}, {2, 8080}, {3, 80}, {4, 80}, {5, 80}, {-1, 80}, {8080, 80}};
    for (const auto& c : cases) EXPECT_EQ(WebPortOfChoice(c.whichPort), c.port) << c.whichPort;
}

TEST(WebPort, TheRunTimeProfilesPortWinsWhenItIsAPort) {
    testing::TempConfigHome home;
    // 0 and 70000 are stored but are no ports, so these rows fall back to the choice: 81 for
    // choice 1 and 80 for choice 4.
    const struct {
        std::optional<uint32_t> stored;
        int whichPort;
        int port;
    } cases[] = {{std::nullopt, 2, 8080}, {5555, 2, 5555}, {5555, 3, 5555}, {0, 1, 81}, {70000, 4, 80}};
    for (const auto& c : cases) {
        // A row without a port clears the value rather than skipping the write, so no row sees the
        // port of the row before it.
        if (c.stored)
            WriteRegDword(kRunTimeCompany, kRunTimeApplication, "WebServer", "Port", *c.stored);
        else
            WriteRegString(kRunTimeCompany, kRunTimeApplication, "WebServer", std::string_view("Port"), std::nullopt);
        EXPECT_EQ(ServedWebPort(c.whichPort), c.port) << (c.stored ? *c.stored : 0u) << ", choice " << c.whichPort;
    }
}

// A process id that no process has now.
pid_t EndedProcess() {
    // The child is reaped before its id is returned. Until then it would be a zombie that still
    // holds the id and could pass for a running process.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(WebPort, TheLocalRunTimesRecordWinsOnlyWhileItsProcessRuns) {
    testing::TempConfigHome home;
    // 5555 differs from both the record's 5557 and the 8080 of choice 2, so the result shows which
    // source was used.
    WriteRegDword(kRunTimeCompany, kRunTimeApplication, "WebServer", "Port", 5555);
    const std::string self = std::to_string(::getpid());
    const struct {
        const char* what;
        std::optional<std::string> record;
        int port;
    } cases[] = {
        {"no record", std::nullopt, 5555},
        {"this process's record", self + " 5557\n", 5557},
        {"a process that has ended", std::to_string(EndedProcess()) + " 5557\n", 5555},
        {"no port", self + "\n", 5555},
        {"a port out of range", self + " 65536\n", 5555},
        {"port 0", self + " 0\n", 5555},
        {"text after the port", self + " 5557x\n", 5555},
        {"no line end", self + " 5557", 5555},
        {"no process", "0 5557\n", 5555},
        {"an empty file", "", 5555},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(ServedWebPortRecord());
        // The temporary stream closes at the end of the statement, so the record is on disk before
        // the port is read.
        if (c.record) std::ofstream(ServedWebPortRecord(), std::ios::binary) << *c.record;
        EXPECT_EQ(LocalRunTimeWebPort(2), c.port) << c.what;
    }
}

TEST(WebPort, ARunTimeRecordsItsPortAndRemovesOnlyItsOwnRecord) {
    testing::TempConfigHome home;
    std::filesystem::create_directories(ServedWebPortRecord().parent_path());
    ASSERT_TRUE(RecordServedWebPort(5601));
    EXPECT_EQ(LocalRunTimeWebPort(2), 5601);
    RemoveServedWebPortRecord();
    EXPECT_FALSE(std::filesystem::exists(ServedWebPortRecord()));
    EXPECT_EQ(LocalRunTimeWebPort(2), 8080);

    // The parent is another process that is still running, so its record counts, yet its id is not
    // the one that removal may delete.
    const std::string other = std::to_string(::getppid()) + " 5602\n";
    std::ofstream(ServedWebPortRecord(), std::ios::binary) << other;
    RemoveServedWebPortRecord();
    EXPECT_EQ(LocalRunTimeWebPort(2), 5602) << "another runtime's record stays";
}

}  // namespace
}  // namespace velmora
