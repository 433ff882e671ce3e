// A stop interrupts a call to a runtime that stopped answering (SIGSTOP) at
// once, and the runtime answers again once resumed.
#include <signal.h>

#include <future>

#include "client_runtime.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using client::SoapResult;
using Clock = std::chrono::steady_clock;

TEST_F(ClientRunTimeTest, ACancelEndsACallToAPausedRunTimeAtOnce) {
    ASSERT_TRUE(WaitForValue(kDeviceTag, "123")) << m_runtime.Output();
    ASSERT_EQ(kill(m_runtime.Pid(), SIGSTOP), 0);
    CWakeSignal cancel;
    std::vector<std::string> names(200, kDeviceTag);
    auto call = std::async(std::launch::async, [&] {
        client::CReadResponse response;
        return client::CallRead(Call(&cancel), client::TagValuesRequest(names), response);
    });
    EXPECT_EQ(call.wait_for(500ms), std::future_status::timeout) << "the paused runtime cannot answer";
    const auto stop = Clock::now();
    cancel.Raise();
    ASSERT_EQ(call.wait_for(2s), std::future_status::ready);
    EXPECT_LT(Clock::now() - stop, 500ms);
    EXPECT_EQ(call.get(), SoapResult::kStopped);

    ASSERT_EQ(kill(m_runtime.Pid(), SIGCONT), 0);
    EXPECT_TRUE(WaitForValue(kDeviceTag, "123"));
}

}  // namespace
}  // namespace velmora::testing
