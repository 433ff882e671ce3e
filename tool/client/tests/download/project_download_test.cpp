// What a download makes of the replies a gateway may send.
#include "download/project_download.h"

#include <gtest/gtest.h>

#include "support/scripted_http_server.h"

namespace velmora::client {
namespace {

// The result element is part of the argument, so that a case can leave it empty or replace it by
// another element while the envelope around it stays valid.
std::string ConfigFileReply(const std::string& result) {
    return testing::OkReply(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<soap:Envelope><soap:Body><GetConfigFileResponse>" + result +
        "</GetConfigFileResponse></soap:Body></soap:Envelope>");
}

TEST(ProjectDownload, OnlyAProjectDocumentCountsAsReceived) {
    // The transport defaults to kOk because a reply without a project is still a successful
    // exchange; only the status 500 case overrides it.
    struct Case {
        std::string reply;
        DownloadResult result;
        SoapResult transport = SoapResult::kOk;
    };
    // kNoProject covers replies that arrived whole but hold nothing usable: an empty or absent
    // result, another root element, XML cut off after its first name, or a body that is no XML.
    // kFailed is kept for the exchange itself going wrong.
    const Case cases[] = {
        // "<KVZ Version=\"1\"/>" wrapped over three lines, as line-length-limited encoders send it
        {ConfigFileReply("<GetConfigFileResult>PEtWWiBWZXJz\r\naW9uPSIxIi8+\n</GetConfigFileResult>"),
         DownloadResult::kReceived},
        {ConfigFileReply("<GetConfigFileResult></GetConfigFileResult>"), DownloadResult::kNoProject},
        {ConfigFileReply("<Other/>"), DownloadResult::kNoProject},
        {ConfigFileReply("<GetConfigFileResult>PE90aGVyLz4=</GetConfigFileResult>"), DownloadResult::kNoProject},  // <Other/>
        {ConfigFileReply("<GetConfigFileResult>PEtWWg==</GetConfigFileResult>"), DownloadResult::kNoProject},  // <KVZ
        {testing::OkReply("not xml"), DownloadResult::kNoProject},
        {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n", DownloadResult::kFailed,
         SoapResult::kHttpStatus},
    };
    for (const Case& c : cases) {
        // Each case gets its own peer, whose reply is a single piece, and its own empty document,
        // so nothing carries over from the case before.
        testing::CScriptedHttpServer gateway({{c.reply}});
        CXmlDocument project;
        const DownloadOutcome outcome =
            DownloadProject(GatewayCall("127.0.0.1", nullptr, static_cast<uint16_t>(gateway.Port())), project);
        EXPECT_EQ(outcome.result, c.result) << c.reply;
        EXPECT_EQ(outcome.transport, c.transport);
        // The text is compared only on success; it also proves that the line breaks inside the
        // base64 were skipped and not decoded as data.
        if (c.result == DownloadResult::kReceived) {
            EXPECT_EQ(project.GetText(), "<KVZ Version=\"1\"/>");
        }
    }
}

}  // namespace
}  // namespace velmora::client
