/*
 * Checks the file search against a real temporary folder, and its two building blocks, wildcard
 * matching and path splitting, against tables of cases. A CFileSearch gathers results over several
 * FindFiles calls, and each call returns the total so far. The results are split paths, so the
 * expected titles follow the rules that the PathParts test spells out. The folder tree is made
 * anew for each fixture test and removed afterwards.
 */
#include "files/file_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace velmora::tool {
namespace {

class FileSearchTest : public ::testing::Test {
protected:
    FileSearchTest() {
        // mkdtemp writes the final name over the six X in place, which is why the pattern is a
        // modifiable string and not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-search-XXXXXX").string();
        m_root = ::mkdtemp(pattern.data());
        protocol = m_root / "Protocol";
        // A folder whose name matches *.xml, to show that folders are found as well as files. The
        // call also creates Protocol above it.
        std::filesystem::create_directories(protocol / "sub.xml");
        for (const char* name : {"a.xml", "b.XML", "c.txt", "netframe.xml", ".xml"}) std::ofstream(protocol / name) << "x";
        std::ofstream(protocol / "sub.xml" / "inner.xml") << "x";
    }
    ~FileSearchTest() override {
        // With an error code remove_all reports a failure instead of throwing, and an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    // Sorted, because a directory is listed in no fixed order.
    static std::vector<std::string> Titles(const CFileSearch& search) {
        std::vector<std::string> titles;
        for (std::size_t i = 0; i < search.GetCount(); ++i) titles.push_back(search.GetResult(i).GetFileTitle());
        std::ranges::sort(titles);
        return titles;
    }

    std::filesystem::path protocol;

private:
    std::filesystem::path m_root;
};

TEST_F(FileSearchTest, MatchesTheMaskIgnoringCase) {
    CFileSearch search;
    // The five are a.xml, b.XML, netframe.xml, .xml and the folder sub.xml. The inner.xml below
    // that folder is not counted without recursion.
    EXPECT_EQ(search.FindFiles(protocol, "*.xml", false), 5u);
    // The empty title belongs to the folder, whose path ends in a slash; ".xml" is all title,
    // since a leading dot starts no extension.
    EXPECT_EQ(Titles(search), (std::vector<std::string>{"", ".xml", "a", "b", "netframe"}));
    bool folderMarked = false;
    for (std::size_t i = 0; i < search.GetCount(); ++i) {
        if (search.GetResult(i).GetPath() == (protocol / "sub.xml").string() + "/") folderMarked = true;
    }
    EXPECT_TRUE(folderMarked) << "a matching folder ends in /";
}

TEST_F(FileSearchTest, KeepsEarlierResultsAndRecursesWhenAsked) {
    CFileSearch search;
    search.FindFiles(protocol, "?.txt", false);
    // Each search finds one file; 2 is the sum of both. A missing folder adds nothing and gives
    // the same total again.
    EXPECT_EQ(search.FindFiles(protocol, "inner*", true), 2u);
    EXPECT_EQ(Titles(search), (std::vector<std::string>{"c", "inner"}));
    EXPECT_EQ(search.FindFiles(protocol / "missing", "*", false), 2u);
    // An index past the end yields an empty result instead of failing.
    EXPECT_EQ(search.GetResult(7).GetPath(), "");
}

// A star must be able to try again further on: for "abcabd" and "*abd" the first "ab" is followed
// by c, so the match succeeds only from the fourth character. A star may stand for nothing, a
// question mark may not, and an empty mask does not match a name with text in it.
TEST(Wildcard, Matches) {
    struct MatchCase {
        const char* name;
        const char* mask;
        bool matches;
    };
    const MatchCase cases[] = {
        {"a.xml", "*.xml", true},     {"A.XML", "*.xml", true},   {"a.xmlx", "*.xml", false},
        {"xml", "*.xml", false},      {"a.b.xml", "*.xml", true}, {"ab", "a?", true},
        {"a", "a?", false},           {"abc", "*", true},         {"", "*", true},
        {"abcabd", "*abd", true},     {"abc", "a*c*", true},      {"abc", "", false},
    };
    for (const MatchCase& c : cases) EXPECT_EQ(MatchesWildcard(c.name, c.mask), c.matches) << c.name << " " << c.mask;
}

// Only the last dot after the last slash starts an extension, and not when it is the first
// character of the name. So the dot in the folder /a.b/ does not count. In each case folder, title
// and extension put together give the path again.
TEST(PathParts, SplitsFolderTitleAndExtension) {
    struct PathCase {
        const char* path;
        const char* folder;
        const char* title;
        const char* extension;
    };
    const PathCase cases[] = {
        {"/opt/velmora/Protocol/netframe.xml", "/opt/velmora/Protocol/", "netframe", ".xml"},
        {"name.tar.gz", "", "name.tar", ".gz"},
        {"/a.b/noext", "/a.b/", "noext", ""},
        {"/dir/.hidden", "/dir/", ".hidden", ""},
        {"/dir/", "/dir/", "", ""},
        {"", "", "", ""},
    };
    for (const PathCase& c : cases) {
        const CPathParts parts(c.path);
        EXPECT_EQ(parts.GetFolder(), c.folder) << c.path;
        EXPECT_EQ(parts.GetFileTitle(), c.title) << c.path;
        EXPECT_EQ(parts.GetExtension(), c.extension) << c.path;
    }
}

}  // namespace
}  // namespace velmora::tool
