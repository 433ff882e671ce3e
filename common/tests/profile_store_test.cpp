/*
 * Checks the profile store, which keeps settings by company, application, section and name in ini
 * files below the configuration folder. Each test first creates a TempConfigHome, so its reads and
 * writes go to a fresh folder that is removed at the end. The tests cover defaults, the file's
 * place, texts with ini syntax in them, deletion, and several processes writing at once. Write
 * calls answer 1 on success.
 */
#include "common/profile_store.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "temp_config_home.h"

namespace velmora {
namespace {

constexpr const char* kCompany = kToolCompany;
constexpr const char* kApp = kToolApplication;

// "W<writer>V<value>", built by appending (GCC 12 warns falsely on "W" + string at -O2).
std::string WriterValueName(int writer, int value) {
    std::string name = "W";
    name += std::to_string(writer);
    name += 'V';
    name += std::to_string(value);
    return name;
}

TEST(ProfileStore, MissingValuesAnswerTheDefault) {
    testing::TempConfigHome home;
    EXPECT_EQ(ReadRegString(kCompany, kApp, "Recent File List", "File1", ""), "");
    EXPECT_EQ(ReadRegDword(kCompany, kApp, "Setting", "Language", 1033), 1033u);
}

TEST(ProfileStore, WritesLandInTheKeysIniFile) {
    testing::TempConfigHome home;
    ASSERT_EQ(WriteRegString(kCompany, kApp, "Recent File List", "File1", "/tmp/Plant Ä.zvp"), 1);
    ASSERT_EQ(WriteRegDword(kCompany, kApp, "Setting", "Language", 2052), 1);
    EXPECT_EQ(ProfileFilePath(kCompany, kApp), home.Path() / "Velmora-Tessaly" / "Velmora.ini");
    EXPECT_TRUE(std::filesystem::exists(home.Path() / "Velmora-Tessaly" / "Velmora.ini"));
    EXPECT_EQ(ReadRegString(kCompany, kApp, "Recent File List", "File1", ""), "/tmp/Plant Ä.zvp");
    EXPECT_EQ(ReadRegDword(kCompany, kApp, "Setting", "Language", 0), 2052u);
}

// Quotes, semicolons, backslashes, equals signs and outer spaces can carry meaning in an ini file,
// and here they must come back unchanged. All texts go to the same name, so each round also
// replaces the value before it.
TEST(ProfileStore, ValuesAreStoredAsTheyStand) {
    testing::TempConfigHome home;
    const std::string tricky[] = {"$HOME/x", "a\\b\\c", "\"quoted\" ; not a comment", "  padded  ", "a=b"};
    for (const std::string& text : tricky) {
        ASSERT_EQ(WriteRegString(kCompany, kApp, "Paths", "Value", text), 1);
        EXPECT_EQ(ReadRegString(kCompany, kApp, "Paths", "Value", "?"), text);
    }
}

TEST(ProfileStore, DeletingAValueOrASection) {
    testing::TempConfigHome home;
    WriteRegString(kCompany, kApp, "Adapter", "IP", "192.168.1.88");
    WriteRegString(kCompany, kApp, "Adapter", "Mask", "255.255.255.0");
    // No value deletes the one name, and its neighbour in the section must survive. Further down,
    // no name either deletes the whole section.
    ASSERT_EQ(WriteRegString(kCompany, kApp, "Adapter", "IP", std::nullopt), 1);
    EXPECT_EQ(ReadRegString(kCompany, kApp, "Adapter", "IP", "none"), "none");
    EXPECT_EQ(ReadRegString(kCompany, kApp, "Adapter", "Mask", ""), "255.255.255.0");
    ASSERT_EQ(WriteRegString(kCompany, kApp, "Adapter", std::nullopt, std::nullopt), 1);
    EXPECT_EQ(ReadRegString(kCompany, kApp, "Adapter", "Mask", "none"), "none");
}

TEST(ProfileStore, OtherProcessesSeeWritesAndConcurrentWritersLoseNothing) {
    testing::TempConfigHome home;
    constexpr int kWriters = 4;
    constexpr int kValuesEach = 25;
    pid_t children[kWriters];
    for (int w = 0; w < kWriters; ++w) {
        // All children inherit the same XDG_CONFIG_HOME, so the four processes compete for one
        // file.
        children[w] = ::fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            int failures = 0;
            for (int i = 0; i < kValuesEach; ++i) {
                failures += WriteRegDword(kRunTimeCompany, kRunTimeApplication, "Event", WriterValueName(w, i),
                                          w * 1000 + i) != 1;
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // WIFEXITED comes first because the exit status means something only if the child was not
        // ended by a signal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kValuesEach; ++i) {
            const std::string name = WriterValueName(w, i);
            // Values run from 0 to 3024 (3 * 1000 + 24) and differ for each writer and index, so
            // the default 999999 can only mean a lost write.
            EXPECT_EQ(ReadRunTimeDword("Event", name, 999999), static_cast<uint32_t>(w * 1000 + i)) << name;
        }
    }
}

}  // namespace
}  // namespace velmora
