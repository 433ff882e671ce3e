// Password guessing: held-back pairs of name and address with an injected
// clock, and the logins over real HTTP from two client addresses.
#include <mutex>
#include <vector>

#include "common/run_log.h"
#include "users/login_throttle.h"
#include "users_fixture.h"

namespace velmora::www::test {
namespace {

using std::chrono::seconds;

TEST(LoginThrottle, APairWaitsDoublingAfterFiveFailuresOfItsNameOrAddress) {
    auto now = std::chrono::steady_clock::time_point() + std::chrono::hours(1);
    CLoginThrottle throttle([&] { return now; });
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(throttle.Failed("root", "10.0.0.1")) << i;
        EXPECT_TRUE(throttle.MayTry("root", "10.0.0.1")) << "four failures are free";
    }
    EXPECT_TRUE(throttle.Failed("root", "10.0.0.1")) << "the fifth begins the wait, logged once";
    const int expectedWaits[] = {1, 2, 4, 8, 16, 32, 60, 60};
    for (const int wait : expectedWaits) {
        EXPECT_FALSE(throttle.MayTry("root", "10.0.0.1"));
        EXPECT_TRUE(throttle.MayTry("root", "10.0.0.2")) << "another address is not held back";
        EXPECT_TRUE(throttle.MayTry("op", "10.0.0.1")) << "another name is not held back";
        now += seconds(wait) - seconds(1);
        EXPECT_FALSE(throttle.MayTry("root", "10.0.0.1")) << wait;
        now += seconds(1);
        EXPECT_TRUE(throttle.MayTry("root", "10.0.0.1")) << wait;
        EXPECT_FALSE(throttle.Failed("root", "10.0.0.1")) << "logged only once";
    }
    throttle.Succeeded("root", "10.0.0.1");
    EXPECT_TRUE(throttle.MayTry("root", "10.0.0.1"));
}

TEST(LoginThrottle, FailuresOfANameFromManyAddressesHoldBackEachFailingPair) {
    auto now = std::chrono::steady_clock::time_point() + std::chrono::hours(1);
    CLoginThrottle throttle([&] { return now; });
    for (int i = 1; i <= 4; ++i) throttle.Failed("root", "10.0.0." + std::to_string(i));
    EXPECT_TRUE(throttle.Failed("root", "10.0.0.5"));
    EXPECT_FALSE(throttle.MayTry("root", "10.0.0.5"));
    EXPECT_TRUE(throttle.MayTry("root", "10.0.0.6")) << "a pair that has not failed tries at once";
    EXPECT_TRUE(throttle.Failed("root", "10.0.0.6"));
    EXPECT_FALSE(throttle.MayTry("root", "10.0.0.6"));

    now += CLoginThrottle::kForgetAfter;
    EXPECT_FALSE(throttle.Failed("root", "10.0.0.7")) << "a quiet quarter of an hour forgets the counts";
    EXPECT_TRUE(throttle.MayTry("root", "10.0.0.7"));
}

class LoginFloodTest : public WwwUsersTest {
protected:
    HttpReply LoginFrom(const std::string& address, const std::string& name, const std::string& password) const {
        return RawExchangeFrom(address, m_port,
                               PostRequest("/goform/GetUser", "<GetUser><User Name=\"" + name + "\" Password=\"" +
                                                                  password + "\"/></GetUser>"),
                               kReplyWaitMs);
    }
    static bool LoggedIn(const HttpReply& reply) { return !HeaderOf(reply, "Set-Cookie").empty(); }
};

TEST_F(LoginFloodTest, WrongPasswordsHoldBackThatAddressForThatUserOnly) {
    std::vector<std::string> logged;
    std::mutex logLock;
    SetRunLogSink([&](int, const std::string& text) {
        std::lock_guard lock(logLock);
        logged.push_back(text);
    });
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(LoggedIn(LoginFrom("127.0.0.1", "op", "guess" + std::to_string(i))));
    EXPECT_FALSE(LoggedIn(LoginFrom("127.0.0.1", "op", "op-pw"))) << "the right password waits as well";
    EXPECT_TRUE(LoggedIn(LoginFrom("127.0.0.2", "op", "op-pw"))) << "from another address at once";
    EXPECT_TRUE(LoggedIn(LoginFrom("127.0.0.1", "root", "root-pw"))) << "another user from the same address";
    Advance(CLoginThrottle::kLongestWait);
    EXPECT_TRUE(LoggedIn(LoginFrom("127.0.0.1", "op", "op-pw"))) << "after the wait";
    SetRunLogSink({});
    std::size_t heldBack = 0;
    for (const std::string& line : logged) {
        if (line.find("held back") != std::string::npos) {
            ++heldBack;
            EXPECT_NE(line.find("\"op\" from 127.0.0.1"), std::string::npos) << line;
            EXPECT_EQ(line.find("guess"), std::string::npos) << "no password in the log";
        }
    }
    EXPECT_EQ(heldBack, 1u);
}

}  // namespace
}  // namespace velmora::www::test
