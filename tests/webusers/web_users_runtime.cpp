/*
 * Prepares the real runtime for web login tests and talks to it through curl. SetUp fills the
 * runtime's folder with a project, a user database and upload folders and records the settings,
 * but starts nothing. A test calls Launch, which learns the web port from the program's output;
 * the request helpers build their addresses from that port and so need Launch first. A browser
 * name stands for a cookie file, which keeps sessions apart and carries them from one call to the
 * next.
 */
#include "web_users_runtime.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <pugixml.hpp>

#include "http_client.h"

namespace velmora::testing {
namespace {

// The exact wording matters twice: Launch passes it to Start and then reads the port number right
// behind it.
constexpr const char* kWebListeningLine = "Web server listening on port ";

// A memory tag in holding register 1 of unit 1, served on the Modbus port; the
// unit is that of a netmbap device (with no tags of its own).
std::string Project(int modbusPort) {
    const std::string port = std::to_string(modbusPort);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "<KVZ Version=\"1\" ShowASCII=\"0\" UpdateInterval=\"0\" SaveHistory=\"0\" Port=\"" + port +
           "\" EnablePort=\"0\" WhichPort=\"2\" ResetValue=\"0\" LittleEndian=\"0\" Float2Long=\"0\">"
           "<Driver ID=\"1\" Name=\"Loopback\" PluginName=\"netmbap\" PluginType=\"1\" PollingTime=\"100\"><Channels>"
           "<Channel ID=\"2\" Name=\"Channel_1\" IP=\"127.0.0.1\" Port=\"" + port + "\" TimeOut=\"1000\"><Devices>"
           "<Device ID=\"3\" Name=\"Gateway\" AI=\"20\" AO=\"20\" BI=\"20\" BO=\"20\" DeviceID=\"1\" StationID=\"1\" "
           "IntervalDelay=\"40\" WriteDelay=\"25\" WordSwap=\"0\" DWordSwap=\"7\" FloatSwap=\"7\" WordAdjacentSpan=\"2\" "
           "WordMaxSpan=\"32\" BitAdjacentSpan=\"2\" BitMaxSpan=\"64\"><Tags/></Device></Devices></Channel></Channels>"
           "</Driver><Vars><Tag ItemName=\"Counter\" ItemID=\"Counter\" DataType=\"2\" Value=\"7\" ModbusID=\"1\" "
           "ModbusType=\"3\" ModbusAddr=\"1\" Writable=\"1\" Digital=\"0\" Description=\"counter\"/></Vars><JSs/></KVZ>";
}

}  // namespace

// The values are inserted without escaping, so quotes, ampersands and angle brackets in them would
// break the XML.
std::string UserXml(const std::string& method, const std::string& name, const std::string& password,
                    const std::string& purview) {
    return "<" + method + "><User Name=\"" + name + "\" Password=\"" + password + "\" Purview=\"" + purview +
           "\"/></" + method + ">";
}

void WebUsersRunTimeTest::SetUp() {
    m_files = m_runtime.Folder() / "files";
    m_databaseFolder = m_runtime.Folder() / "db";
    std::filesystem::create_directories(m_files / "Plugin");
    std::filesystem::create_directories(m_files / "Protocol");
    // The copy below creates no folders and throws on failure, so this folder has to exist first.
    std::filesystem::create_directories(m_databaseFolder);
    // The empty user database the build delivers beside the program.
    std::filesystem::copy_file(std::filesystem::path(VELMORA_BIN_DIR) / "Users.dat", m_databaseFolder / "Users.dat");
    // Picked before the project is written, because the project text contains it.
    m_modbusPort = PickFreePort();
    m_runtime.WriteProject(Project(m_modbusPort));
    m_runtime.SetRunTimeSetting("WebServer", "BindAddress", "127.0.0.1");
    m_runtime.SetRunTimeSetting("Database", "Folder", m_databaseFolder.string());
    m_runtime.SetRunTimeSetting("Upload", "Folder", m_files.string());
    m_runtime.SetRunTimeSetting("Host", "Recorder", (m_runtime.Folder() / "host-actions.txt").string());
    // The argument list carries only the switch; the password itself travels in the environment.
    m_runtime.SetArguments({"--admin-password"});
    m_runtime.SetEnvironment("VELMORA_ADMIN_PASSWORD", kAdminPassword);
}

void WebUsersRunTimeTest::TearDown() {
    // A test that did not launch the program has nothing to stop.
    if (!m_runtime.IsRunning()) return;
    const int status = m_runtime.Terminate();
    // The -1 is ruled out before the macros take the status apart. A program ended by a signal
    // fails here, as does one with a nonzero exit code.
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << m_runtime.Output();
    // Sanitizer reports carry this word in their headings, as in AddressSanitizer, and can appear
    // although the exit code is 0.
    EXPECT_EQ(m_runtime.Output().find("Sanitizer"), std::string::npos) << m_runtime.Output();
}

bool WebUsersRunTimeTest::Launch() {
    // Users.dat is opened with its key derivation at every user operation: slow on a loaded machine.
    if (!m_runtime.Start(kWebListeningLine, std::chrono::seconds(90))) return false;
    const std::string output = m_runtime.Output();
    // Reading begins right behind the marker: for "Web server listening on port 8080" atoi gets
    // 8080 and stops at the first character that is no digit. Without digits it gives 0, and
    // Launch answers false.
    m_webPort = std::atoi(output.c_str() + output.find(kWebListeningLine) + std::string(kWebListeningLine).size());
    return m_webPort > 0;
}

std::string WebUsersRunTimeTest::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_webPort) + path;
}

std::filesystem::path WebUsersRunTimeTest::Jar(const std::string& browser) const {
    return m_runtime.Folder() / ("cookies-" + browser + ".txt");
}

CurlReply WebUsersRunTimeTest::Curl(const std::string& browser, std::vector<std::string> args) const {
    // The -w format appends a line break and the status after the body, so a body "ok" arrives as
    // "ok", a line break and 200.
    std::vector<std::string> all = {"-s", "--max-time", "60", "-w", "\n%{http_code}"};
    if (!browser.empty()) {
        // The same file is read with -b and written with -c. An empty browser name sends and keeps
        // no cookies.
        all.insert(all.end(), {"-b", Jar(browser).string(), "-c", Jar(browser).string()});
    }
    all.insert(all.end(), args.begin(), args.end());
    const std::string out = www::test::RunCurl(all);
    CurlReply reply;
    // Searches from the end, since the body can contain line breaks of its own.
    const std::size_t lastLine = out.rfind('\n');
    if (lastLine == std::string::npos) return reply;
    // curl writes 000 when it got no HTTP response, which becomes status 0.
    reply.status = std::atoi(out.c_str() + lastLine + 1);
    reply.body = out.substr(0, lastLine);
    return reply;
}

CurlReply WebUsersRunTimeTest::Get(const std::string& browser, const std::string& path) const {
    return Curl(browser, {Url(path)});
}

CurlReply WebUsersRunTimeTest::Post(const std::string& browser, const std::string& method,
                                    const std::string& body) const {
    return Curl(browser, {"--data-binary", body, "-H", "Content-Type: text/xml", Url("/goform/" + method)});
}

bool WebUsersRunTimeTest::LogIn(const std::string& browser, const std::string& name,
                                const std::string& password) const {
    return LogInFrom("", browser, name, password);
}

bool WebUsersRunTimeTest::LogInFrom(const std::string& sourceAddress, const std::string& browser,
                                    const std::string& name, const std::string& password) const {
    std::vector<std::string> args = {"--data-binary", UserXml("GetUser", name, password), "-H",
                                     "Content-Type: text/xml", Url("/goform/GetUser")};
    // Put in front of the other arguments; with an empty address curl leaves the choice to the
    // system.
    if (!sourceAddress.empty()) args.insert(args.begin(), {"--interface", sourceAddress});
    const CurlReply reply = Curl(browser, args);
    std::ifstream jar(Jar(browser));
    const std::string cookies((std::istreambuf_iterator<char>(jar)), {});
    // Status 200 is not enough, because a refused login is answered with 200 too; the session
    // cookie in the jar tells them apart.
    return reply.status == 200 && cookies.find("VelmoraSession") != std::string::npos;
}

std::filesystem::path WebUsersRunTimeTest::WriteUploadFile(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path path = m_runtime.Folder() / name;
    // The unnamed stream closes at the end of this statement, so the file is complete when the
    // path is returned. Binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

int WebUsersRunTimeTest::Execute(const CurlReply& reply) {
    pugi::xml_document document;
    if (!document.load_string(reply.body.c_str())) return -1;
    // pugixml compares the prefix as part of the name, so only "soap:" matches. A missing step
    // yields an empty node, and the chain runs on to the -1 below.
    const pugi::xml_node result = document.child("soap:Envelope").child("soap:Body").first_child().first_child();
    const pugi::xml_attribute execute = result.attribute("Execute");
    return execute ? execute.as_int() : -1;
}

}  // namespace velmora::testing
