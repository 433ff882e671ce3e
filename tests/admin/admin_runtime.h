#pragma once
// The real runtime on the loopback project (two tags with a history option),
// its host actions recorded to a file, a keyed history database with rows,
// the admin client list holding 127.0.0.1 only and the upload folder "uploads".
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/sqlcipher_tool.h"
#include "xml_da_runtime.h"

namespace velmora::testing {

inline constexpr const char* kSoap12 = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char* kXsd = "http://www.w3.org/2001/XMLSchema";
// A loopback address outside the admin client list.
inline constexpr const char* kOtherClient = "127.0.0.2";

class AdminRunTimeTest : public XmlDaRunTimeTest {
protected:
    // Prepare, Launch, WaitForHistory.
    void SetUp() override;
    // The settings, folders and history database the program starts with.
    void Prepare();
    std::string ProjectXml(int modbusPort) const override;

    // Posts the body as it is to "/soap/<method>".
    HttpReply Admin(const std::string& method, const std::string& body) const;
    HttpReply AdminFrom(const std::string& sourceAddress, const std::string& method, const std::string& body) const;

    // The host actions recorded so far, one per line.
    std::vector<std::string> HostActions() const;
    std::filesystem::path ProjectPath() const { return m_runtime.Folder() / "project.zvp"; }
    // The sqlcipher tool's output for the SQL on the history database.
    std::string HistorySql(const std::string& sql) const;
    // True while a statement of the runtime reads the history database.
    bool HistoryIsBeingRead() const;
    // Waits until history requests are no longer answered busy.
    void WaitForHistory() const;
    // `count` more rows of the tag, one a second from 2024-02-01 00:00:00 on, in one transaction.
    void AddHistoryRows(const std::string& name, int count) const;
    // Another process holds the history file locked from the return on, until
    // the holder is released or ends.
    std::unique_ptr<CSqlcipherLockHolder> HoldHistoryFile() const;
    // True once the program ended by itself, with exit code 0.
    bool EndsCleanly();
};

// A request in a SOAP 1.2 envelope with the prefix "soap".
std::string Enveloped(const std::string& inner);
// The whole reply text of an administration method around the body's content.
std::string AdminReplyText(const std::string& bodyXml, bool soapNamespaceLast = false);
// A local time as "%d-%02d-%02dT%02d:%02d:%02d" with a four-digit year.
bool IsRunTimeText(std::string_view text);
// The reply's HTTP head as every SOAP method writes it.
std::string SoapHead(std::size_t contentLength);

}  // namespace velmora::testing
