// Where monitoring calls a remote gateway: on the port that the project's
// web-port choice gives the gateway's web server, as the local runtime is.
#include <gtest/gtest.h>

#include "calls/soap_calls.h"
#include "monitor/doc_monitor_source.h"
#include "ui_fixture.h"

namespace velmora::tool::testing {
namespace {

class RemoteTargetTest : public UiTest {};

TEST_F(RemoteTargetTest, ARemoteGatewayIsCalledOnTheWebPortOfTheProjectsChoice) {
    Doc().SetLocalMode(false);
    Doc().Model().Settings.GatewayIP = "127.0.0.1";
    CDocMonitorSource source(Doc(), nullptr);
    const struct {
        int whichPort;
        uint16_t port;
        const char* url;
    } cases[] = {
        {0, 80, "http://127.0.0.1/soap"},
        {1, 81, "http://127.0.0.1:81/soap"},
        {2, 8080, "http://127.0.0.1:8080/soap"},
        {3, 80, "http://127.0.0.1/soap"},
    };
    for (const auto& c : cases) {
        Doc().Model().Servers.WhichPort = c.whichPort;
        const client::SoapCall call = client::ModeCall(source.Target());
        EXPECT_EQ(call.destination.address, "127.0.0.1") << c.whichPort;
        EXPECT_EQ(call.destination.port, c.port) << c.whichPort;
        EXPECT_EQ(call.url, c.url) << c.whichPort;
    }
    source.SetGatewayPort(5555);
    EXPECT_EQ(client::ModeCall(source.Target()).destination.port, 5555) << "a port the source is told wins";
}

}  // namespace
}  // namespace velmora::tool::testing
