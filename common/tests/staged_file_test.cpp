// A staged file replaces its target only on commit and leaves nothing behind otherwise.
#include "common/staged_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>

namespace velmora {
namespace {

// Gives each test its own empty folder, so the number of entries shows whether a temporary file
// was left.
class StagedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-staged-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the pattern then holds the real path and
        // must be a writable buffer.
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        m_folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    static std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    size_t EntryCount() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(m_folder), {}));
    }

    std::filesystem::path m_folder;
};

TEST_F(StagedFileTest, CommitReplacesTheTargetWithTheExactBytes) {
    const std::filesystem::path target = m_folder / "Accepter.xml";
    std::ofstream(target) << "old";
    // The length 6 keeps the zero byte. Together with the line ending and 0xFF it shows that the
    // bytes pass through without any text conversion.
    const std::string bytes("a\0b\r\n\xff", 6);
    CStagedFile file;
    ASSERT_TRUE(file.Stage(target, bytes));
    EXPECT_EQ("old", Read(target)) << "the target stays until the commit";
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(bytes, Read(target));
    EXPECT_EQ(1u, EntryCount()) << "no temporary file is left";
}

TEST_F(StagedFileTest, AnUncommittedFileLeavesTheTargetAlone) {
    const std::filesystem::path target = m_folder / "Users.dat";
    std::ofstream(target) << "keep";
    {
        CStagedFile file;
        ASSERT_TRUE(file.Stage(target, "new"));
        // The second entry is the staged file, which waits in the target's own folder until the
        // inner scope ends and the destructor removes it.
        EXPECT_EQ(2u, EntryCount());
    }
    EXPECT_EQ("keep", Read(target));
    EXPECT_EQ(1u, EntryCount());
}

TEST_F(StagedFileTest, AMissingFolderFailsToStage) {
    CStagedFile file;
    // The Plugin folder does not exist and staging does not create it. A commit after a failed
    // stage must fail too.
    EXPECT_FALSE(file.Stage(m_folder / "Plugin" / "x.so", "bytes"));
    EXPECT_FALSE(file.Commit());
}

}  // namespace
}  // namespace velmora
