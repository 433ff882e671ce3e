// Upload and download: the multipart reader, where names land, and the two
// methods over real HTTP with the runtime's stop and quit recorded.
#include <fstream>
#include <iterator>

#include "files/multipart_form.h"
#include "support/wait_until.h"
#include "users_fixture.h"

namespace velmora::www::test {
namespace {

// The trailing line break belongs to the delimiter that follows, not to the data. No closing
// delimiter is added, so parts can be strung together or left unfinished.
std::string Part(const std::string& boundary, const std::string& fileName, const std::string& data) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName +
           "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + data + "\r\n";
}

std::string Body(const std::string& boundary, const std::string& fileName, const std::string& data) {
    return Part(boundary, fileName, data) + "--" + boundary + "--\r\n";
}

// A missing file reads as an empty string, so a match with non-empty text also proves that the
// file exists.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Multipart, BoundaryOnlyFromAFormDataContentType) {
    const struct {
        const char* type;
        std::optional<std::string> boundary;
    } cases[] = {
        {"multipart/form-data; boundary=abc", "abc"},
        {"Multipart/Form-Data;boundary=\"a b;c\"", "a b;c"},
        {"multipart/form-data; charset=x; boundary=q1", "q1"},
        {"multipart/form-data", std::nullopt},
        {"multipart/form-data; boundary=", std::nullopt},
        {"multipart/form-data; boundary=\"open", std::nullopt},
        {"text/plain; boundary=abc", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(MultipartBoundary(c.type), c.boundary) << c.type;
    // One character more than the 70 that the multipart standard allows a boundary.
    EXPECT_EQ(MultipartBoundary("multipart/form-data; boundary=" + std::string(71, 'b')), std::nullopt);
}

// The form holds a plain field, then two files: the field must be passed over and a.xml taken, not
// b.xml.
TEST(Multipart, TheFirstFilePartWithAnyBytes) {
    const std::string data("MZ\0\0\r\n--not-it\r\n\xff", 16);
    const std::string withField = "--B\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhello\r\n" +
                                  Part("B", "a.xml", data) + Part("B", "b.xml", "second") + "--B--\r\n";
    UploadedFile file;
    ASSERT_EQ(FindUploadedFile(withField, "B", file), MultipartError::kNone);
    EXPECT_EQ(file.fileName, "a.xml");
    EXPECT_EQ(file.data, data);

    // The first five bodies break the framing or the header block. The last two are well formed
    // but carry no file name, which has to be told apart as kNoFile.
    const struct {
        std::string body;
        MultipartError error;
    } bad[] = {
        {"", MultipartError::kMalformed},
        {"preamble" + Body("B", "a.xml", "x"), MultipartError::kMalformed},
        {Part("B", "a.xml", "no closing delimiter"), MultipartError::kMalformed},
        {"--B\r\nContent-Disposition: form-data; filename=\"a.xml\"", MultipartError::kMalformed},
        {"--B\r\n" + std::string(9000, 'h') + "\r\n\r\nx\r\n--B--\r\n", MultipartError::kMalformed},
        {"--B\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\nv\r\n--B--\r\n", MultipartError::kNoFile},
        {"--B--\r\n", MultipartError::kNoFile},
    };
    for (const auto& c : bad) EXPECT_EQ(FindUploadedFile(c.body, "B", file), c.error) << c.body.substr(0, 60);
}

// Only the computed paths are compared, so neither folder has to exist. A project gets the fixed
// name Accepter.xml whatever it was called, while other kinds keep their own name in the folder
// chosen by their extension.
TEST(UploadTarget, NamesLandInTheirFolderOnly) {
    UploadFolders folders{"/rt", "/db", true};
    const struct {
        const char* sent;
        const char* stored;  // empty: refused
    } cases[] = {
        {"site.ZVP", "/rt/Accepter.xml"},
        {"C:\\work\\site.zvp", "/rt/Accepter.xml"},
        {"netframe.dll", "/rt/Plugin/netframe.dll"},
        {"netframe.so", "/rt/Plugin/netframe.so"},
        {"../../etc/modbus.xml", "/rt/Protocol/modbus.xml"},
        {"..\\..\\Users.dat", "/db/Users.dat"},
        {"dir/", ""},
        {"..", ""},
        {"a/..", ""},
        {"c:evil.xml", ""},
        {"line\nbreak.xml", ""},
        {"notes.txt", ""},
        {"noextension", ""},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> name = StoredFileName(c.sent);
        // Either step may refuse, and both refusals show as an empty path. "../../etc/modbus.xml"
        // loses its folders and ends as /rt/Protocol/modbus.xml.
        const std::optional<UploadTarget> target = name ? UploadTargetFor(*name, folders) : std::nullopt;
        EXPECT_EQ(target ? target->path.string() : std::string(), c.stored) << c.sent;
    }
}

class UploadTest : public WwwUsersTest {
protected:
    // The body is always framed with XyZ and only the header follows `type`, so a case can
    // announce a missing or different boundary for the same body.
    HttpReply Upload(const std::string& fileName, const std::string& data, const std::string& cookie,
                     const std::string& type = "multipart/form-data; boundary=XyZ") {
        return Post("upload", Body("XyZ", fileName, data), cookie, "Content-Type: " + type + "\r\n");
    }
};

TEST_F(UploadTest, AProjectIsStoredByteExactThenTheRuntimeStopsAndQuits) {
    const std::string session = Login("op", "op-pw");
    // The data hold the delimiter's bytes, but not followed as a delimiter is.
    const char bytes[] = "\xEF\xBB\xBF<KVZ>\0\r\n--XyZ-lookalike\r\n--XyZx</KVZ>";
    // The size comes from the array, because the data hold a zero byte at which a C string would
    // end; the one taken off is the literal's own terminator.
    const std::string project(bytes, sizeof bytes - 1);
    const HttpReply reply = Upload("site.ZVP", project, session);
    EXPECT_EQ(reply.status, 200) << reply.raw;
    EXPECT_EQ(ReadFile(m_folder / "Accepter.xml"), project);
    // Checked without waiting, unlike the quit below: the runtime has to be stopped before the
    // reply is sent.
    EXPECT_EQ(m_stops, 1);
    // The quit follows the reply.
    EXPECT_TRUE(velmora::testing::WaitUntil([this] { return m_quits == 1; }, std::chrono::seconds(5)));

    // The fixture only counts the quit, so the server still answers here and the same session
    // still holds.
    const HttpReply download =
        RawExchange(m_port, "GET /goform/download?" + std::string(300, 'n') +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " +
                                session + "\r\n\r\n",
                    kReplyWaitMs);
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.body, project);
    EXPECT_EQ(HeaderOf(download, "Content-Disposition"), "attachment;filename=Accepter.xml")
        << "the stored file's own name, whatever the query";
}

TEST_F(UploadTest, RefusedUploadsLeaveTheRuntimeRunning) {
    const std::string user = Login("op", "op-pw");
    const std::string admin = Login("root", "root-pw");
    // 403 stands for a sender without the right, 400 for a form or name that cannot be used. The
    // last two rows are well formed and have a valid session, so only the kind of file is refused
    // to this user.
    const struct {
        const char* what;
        std::string cookie;
        std::string name;
        std::string type;
        int status;
    } cases[] = {
        {"no session", "", "site.zvp", "multipart/form-data; boundary=XyZ", 403},
        {"forged cookie", "username=root", "site.zvp", "multipart/form-data; boundary=XyZ", 403},
        {"no boundary", user, "site.zvp", "multipart/form-data", 400},
        {"wrong boundary", user, "site.zvp", "multipart/form-data; boundary=Other", 400},
        {"not multipart", user, "site.zvp", "application/octet-stream", 400},
        {"dot dot", user, "..", "multipart/form-data; boundary=XyZ", 400},
        {"unknown kind", user, "run.sh", "multipart/form-data; boundary=XyZ", 400},
        {"plug-in by a user", user, "evil.so", "multipart/form-data; boundary=XyZ", 403},
        {"data file by a user", user, "Users.dat", "multipart/form-data; boundary=XyZ", 403},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Upload(c.name, "data", c.cookie, c.type).status, c.status) << c.what;
    }
    // The administrator is used here, so the switch alone can be the reason for the refusal.
    m_pluginsAllowed = false;
    EXPECT_EQ(Upload("netframe.so", "data", admin).status, 403) << "plug-in upload switched off";
    m_pluginsAllowed = true;
    // With its target folder gone the upload fails, yet the zero stops below show that this is
    // found out before the runtime is touched.
    std::filesystem::remove_all(m_folder / "Protocol");
    EXPECT_EQ(Upload("modbus.xml", "data", admin).status, 500) << "missing folder";
    // These checks cover every upload above, including the administrator's two.
    EXPECT_EQ(m_stops, 0);
    EXPECT_EQ(m_quits, 0);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "Accepter.xml"));
    // Counts the entries left in the folder, so a partly written file would show as well as a
    // finished one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder / "Plugin"), {}), 0);
}

// Taken literally from the Plugin folder, the two steps up would lead to the parent of m_folder,
// which is where the last check looks.
TEST_F(UploadTest, TraversalNamesStayInTheirFolder) {
    const std::string admin = Login("root", "root-pw");
    EXPECT_EQ(Upload("../../outside.so", "plug-in", admin).status, 200);
    EXPECT_EQ(ReadFile(m_folder / "Plugin" / "outside.so"), "plug-in");
    EXPECT_FALSE(std::filesystem::exists(m_folder.parent_path() / "outside.so"));
}

TEST_F(UploadTest, AnUploadedDataFileIsReadableByItsOwnerOnly) {
    const std::string admin = Login("root", "root-pw");
    EXPECT_EQ(Upload("Users.dat", "user rows", admin).status, 200);
    EXPECT_EQ(ReadFile(m_folder / "Users.dat"), "user rows");
    // Compares the whole permission set, so one extra bit for the group or others fails the test.
    EXPECT_EQ(std::filesystem::status(m_folder / "Users.dat").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << "it holds the password hashes";
}

// On Linux a backslash is an ordinary character in a file name, so this form needs its own
// handling besides "/". The upper-case extension is still recognised, and the stored name keeps
// its case.
TEST_F(UploadTest, BackslashTraversalNamesStayInTheirFolder) {
    const std::string admin = Login("root", "root-pw");
    EXPECT_EQ(Upload("..\\..\\proto.XML", "protocol", admin).status, 200);
    EXPECT_EQ(ReadFile(m_folder / "Protocol" / "proto.XML"), "protocol");
}

TEST_F(UploadTest, AfterAStoredUploadTheProgramEndsAndTakesNoMore) {
    const std::string admin = Login("root", "root-pw");
    EXPECT_EQ(Upload("first.xml", "first", admin).status, 200);
    // Waiting for the quit first makes sure that the second upload meets a program already ending.
    EXPECT_TRUE(velmora::testing::WaitUntil([this] { return m_quits == 1; }, std::chrono::seconds(5)));
    // The session is the one that has just been accepted, so the 503 comes from the program's
    // state and not from the sender's rights.
    EXPECT_EQ(Upload("second.xml", "second", admin).status, 503);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "Protocol" / "second.xml"));
    EXPECT_EQ(m_quits, 1);
}

// An upload that fails once it has begun to stop the runtime still ends the
// program after its reply, and leaves no upload counted as under way.
TEST_F(UploadTest, AnUploadThatFailsWhileStoringStillEndsTheProgram) {
    const std::string admin = Login("root", "root-pw");
    m_stopFails = true;
    const HttpReply failed = Upload("first.xml", "first", admin);
    EXPECT_EQ(failed.status, 500) << failed.raw;
    EXPECT_TRUE(velmora::testing::WaitUntil([this] { return m_quits == 1; }, std::chrono::seconds(5)));
    // With the stop working again, a second upload that was let in would store its file and raise
    // m_stops, so the checks below would notice it.
    m_stopFails = false;
    EXPECT_EQ(Upload("second.xml", "second", admin).status, 503);
    // The one stop counted is the failed attempt of the first upload.
    EXPECT_EQ(m_stops, 1) << "no later upload stops the runtime";
    EXPECT_FALSE(std::filesystem::exists(m_folder / "Protocol" / "second.xml"));
    EXPECT_EQ(m_quits, 1);
}

TEST_F(UploadTest, DownloadNeedsASessionAndAStoredProject) {
    // No project is stored at this point either, so 403 instead of 404 shows that the session is
    // checked before the file is looked for.
    EXPECT_EQ(RawExchange(m_port, "GET /goform/download HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").status, 403);
    const std::string session = Login("op", "op-pw");
    const HttpReply missing =
        RawExchange(m_port, "GET /goform/download HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + session + "\r\n\r\n");
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(missing.complete) << "a whole reply with its length: " << missing.raw;
}

}  // namespace
}  // namespace velmora::www::test
