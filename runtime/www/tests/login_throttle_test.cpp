// Password guessing: held-back pairs of name and address with an injected
// clock, the bounded check slots, and the logins over real HTTP from two
// client addresses.
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "common/run_log.h"
#include "support/wait_until.h"
#include "users/login_check_slots.h"
#include "users/login_throttle.h"
#include "users_fixture.h"

namespace velmora::www::test {
namespace {

using std::chrono::seconds;

// Asking is not a failure: the tests call this between failures and expect the counts to be
// unchanged.
bool Free(CLoginThrottle& throttle, const std::string& name, const std::string& address) {
    return throttle.WaitLeft(name, address) == std::chrono::steady_clock::duration::zero();
}

TEST(LoginThrottle, APairWaitsDoublingAfterFiveFailuresOfItsNameOrAddress) {
    // The throttle reads this variable through the lambda, so time passes only where the test adds
    // to it.
    auto now = std::chrono::steady_clock::time_point() + std::chrono::hours(1);
    CLoginThrottle throttle([&] { return now; });
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(throttle.Failed("root", "10.0.0.1")) << i;
        EXPECT_TRUE(Free(throttle, "root", "10.0.0.1")) << "four failures are free";
    }
    EXPECT_TRUE(throttle.Failed("root", "10.0.0.1")) << "the fifth begins the wait, logged once";
    // The wait after 32 would be 64 seconds but is capped at 60. Each round sits out one wait and
    // then fails again to begin the next, so the list covers the fifth to the twelfth failure.
    const int expectedWaits[] = {1, 2, 4, 8, 16, 32, 60, 60};
    for (const int wait : expectedWaits) {
        EXPECT_FALSE(Free(throttle, "root", "10.0.0.1"));
        EXPECT_TRUE(Free(throttle, "root", "10.0.0.2")) << "another address is not held back";
        // The name and the address have both used up their free failures by now, yet a pair is
        // held back only once it has failed itself.
        EXPECT_TRUE(Free(throttle, "op", "10.0.0.1")) << "another name is not held back";
        // Stops one second short of the end, then steps onto it: a wait of 8 is still held at 7
        // and free at 8. For a wait of 1 the first step is zero.
        now += seconds(wait) - seconds(1);
        EXPECT_FALSE(Free(throttle, "root", "10.0.0.1")) << wait;
        now += seconds(1);
        EXPECT_TRUE(Free(throttle, "root", "10.0.0.1")) << wait;
        EXPECT_FALSE(throttle.Failed("root", "10.0.0.1")) << "logged only once";
    }
    // The last round left a new 60 second wait running; the success must clear it without the
    // clock moving.
    throttle.Succeeded("root", "10.0.0.1");
    EXPECT_TRUE(Free(throttle, "root", "10.0.0.1"));
}

TEST(LoginThrottle, FailuresOfANameFromManyAddressesHoldBackEachFailingPair) {
    auto now = std::chrono::steady_clock::time_point() + std::chrono::hours(1);
    CLoginThrottle throttle([&] { return now; });
    // Each pair fails just once, but the four failures add up under the name, so the next one,
    // from a fifth address, begins a wait.
    for (int i = 1; i <= 4; ++i) throttle.Failed("root", "10.0.0." + std::to_string(i));
    EXPECT_TRUE(throttle.Failed("root", "10.0.0.5"));
    EXPECT_FALSE(Free(throttle, "root", "10.0.0.5"));
    EXPECT_TRUE(Free(throttle, "root", "10.0.0.6")) << "a pair that has not failed tries at once";
    // Returns true again because this is a different pair beginning its own wait, straight from
    // its first failure.
    EXPECT_TRUE(throttle.Failed("root", "10.0.0.6"));
    EXPECT_FALSE(Free(throttle, "root", "10.0.0.6"));

    now += CLoginThrottle::kForgetAfter;
    EXPECT_FALSE(throttle.Failed("root", "10.0.0.7")) << "a quiet quarter of an hour forgets the counts";
    EXPECT_TRUE(Free(throttle, "root", "10.0.0.7"));
}

// A day of guessing with a new name every try, past the tables' bound: the
// guessing address stays held back, and a real user elsewhere is not.
TEST(LoginThrottle, AFloodOfNewNamesStaysHeldBackPastTheTablesBound) {
    auto now = std::chrono::steady_clock::time_point() + std::chrono::hours(1);
    CLoginThrottle throttle([&] { return now; });
    constexpr int kTries = 3 * static_cast<int>(CLoginThrottle::kMaxEntries);
    for (int i = 0; i < kTries; ++i) {
        // Every name is new and fails once, so only the count of the address can hold these pairs
        // back. That count has to survive while the names overflow the tables.
        const std::string name = "guess" + std::to_string(i);
        throttle.Failed(name, "10.0.0.9");
        // i starts at zero, so i equal to kFreeFailures is the first failure beyond the free ones.
        if (i >= CLoginThrottle::kFreeFailures) {
            ASSERT_FALSE(Free(throttle, name, "10.0.0.9")) << i;
        }
        now += std::chrono::milliseconds(20);
    }
    EXPECT_TRUE(Free(throttle, "root", "10.0.0.1"));
    EXPECT_FALSE(throttle.Failed("root", "10.0.0.1")) << "another address starts with its own count";
}

TEST(LoginCheckSlots, OneCheckPerAddressAndAFewInAll) {
    CLoginCheckSlots slots(2);
    ASSERT_TRUE(slots.Enter("10.0.0.1"));
    const auto later = [&](const char* address) {
        // Enter blocks while there is no slot, so each call gets a thread of its own;
        // launch::async rules out a deferred call that would run only at get().
        return std::async(std::launch::async, [&slots, address] { return slots.Enter(address); });
    };
    std::future<bool> sameAddress = later("10.0.0.1");
    // The timeout shows that the call is still blocked. A thread that starts late gives the same
    // result, so a slow machine cannot make this fail.
    EXPECT_EQ(sameAddress.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    ASSERT_TRUE(slots.Enter("10.0.0.2")) << "another address takes the second slot at once";
    std::future<bool> third = later("10.0.0.3");
    EXPECT_EQ(third.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout) << "both slots taken";
    slots.Leave("10.0.0.2");
    EXPECT_TRUE(third.get());
    slots.Leave("10.0.0.1");
    EXPECT_TRUE(sameAddress.get());
    // The second check of this address entered as well, and each successful Enter needs its own
    // Leave.
    slots.Leave("10.0.0.1");
    slots.Leave("10.0.0.3");
}

TEST(LoginCheckSlots, AFreedSlotGoesToTheLowestRankThenTheOldestCheck) {
    CLoginCheckSlots slots(1);
    ASSERT_TRUE(slots.Enter("10.0.0.1"));
    struct Waiter {
        const char* address;
        int rank;
        std::future<bool> entered;
    };
    // In order of arrival; the order in which they take the slot is 3, 2, 0, 1.
    Waiter waiters[] = {{"10.0.0.2", 2, {}}, {"10.0.0.3", 2, {}}, {"10.0.0.4", 1, {}}, {"10.0.0.5", 0, {}}};
    std::size_t arrived = 0;
    for (Waiter& waiter : waiters) {
        waiter.entered = std::async(std::launch::async, [&slots, &waiter] { return slots.Enter(waiter.address, waiter.rank); });
        // The next arrives only once this one waits.
        ++arrived;
        // Without this the threads would race to Enter, and the order of arrival that decides
        // between the two waiters of rank 2 would be left to chance.
        ASSERT_TRUE(velmora::testing::WaitUntil([&] { return slots.WaitingCount() == arrived; }, std::chrono::seconds(10)));
    }
    const char* holder = "10.0.0.1";
    // Index 3 has rank 0 and index 2 has rank 1; indexes 0 and 1 share rank 2, so the earlier
    // arrival goes first.
    for (const int next : {3, 2, 0, 1}) {
        for (Waiter& waiter : waiters) {
            // get() below empties the future, so valid() picks out those still waiting. A wait of
            // zero only looks and does not block.
            if (waiter.entered.valid()) {
                EXPECT_EQ(waiter.entered.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout)
                    << waiter.address << " entered before " << holder << " left";
            }
        }
        slots.Leave(holder);
        EXPECT_TRUE(waiters[next].entered.get()) << waiters[next].address;
        // The one that just entered is the next to leave, which keeps the single slot occupied
        // between rounds.
        holder = waiters[next].address;
        // The others saw the slot go and wait on.
        --arrived;
        EXPECT_EQ(slots.WaitingCount(), arrived);
    }
    slots.Leave(holder);
}

class LoginFloodTest : public WwwUsersTest {
protected:
    // Name and password go into XML attributes as they are, so callers must pass text without
    // quotes, ampersands or angle brackets.
    HttpReply LoginFrom(const std::string& address, const std::string& name, const std::string& password) const {
        return RawExchangeFrom(address, m_port,
                               PostRequest("/goform/GetUser", "<GetUser><User Name=\"" + name + "\" Password=\"" +
                                                                  password + "\"/></GetUser>"),
                               kReplyWaitMs);
    }
    // A session cookie in the reply is what counts as a login here; the status is not looked at.
    static bool LoggedIn(const HttpReply& reply) { return !HeaderOf(reply, "Set-Cookie").empty(); }
};

TEST_F(LoginFloodTest, WrongPasswordsHoldBackThatAddressForThatUserOnly) {
    std::vector<std::string> logged;
    std::mutex logLock;
    // The sink may be called on a thread other than the test's, so the lines are gathered under a
    // lock.
    SetRunLogSink([&](int, const std::string& text) {
        std::lock_guard lock(logLock);
        logged.push_back(text);
    });
    // The first five guesses are counted and begin the wait; the last two fall inside it.
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(LoggedIn(LoginFrom("127.0.0.1", "op", "guess" + std::to_string(i))));
    EXPECT_FALSE(LoggedIn(LoginFrom("127.0.0.1", "op", "op-pw"))) << "the right password waits as well";
    EXPECT_TRUE(LoggedIn(LoginFrom("127.0.0.2", "op", "op-pw"))) << "from another address at once";
    EXPECT_TRUE(LoggedIn(LoginFrom("127.0.0.1", "root", "root-pw"))) << "another user from the same address";
    Advance(CLoginThrottle::kLongestWait);
    EXPECT_TRUE(LoggedIn(LoginFrom("127.0.0.1", "op", "op-pw"))) << "after the wait";
    // The sink refers to locals of this test, so it is taken out before they go away and before
    // the lines are read without the lock.
    SetRunLogSink({});
    std::size_t heldBack = 0;
    for (const std::string& line : logged) {
        if (line.find("held back") != std::string::npos) {
            ++heldBack;
            EXPECT_NE(line.find("\"op\" from 127.0.0.1"), std::string::npos) << line;
            // Every wrong password begins with this word, so finding it would mean that a password
            // was logged.
            EXPECT_EQ(line.find("guess"), std::string::npos) << "no password in the log";
        }
    }
    EXPECT_EQ(heldBack, 1u);
}

// The tables keep names of a user's size only: a name no user can have (a
// body's worth of text, say) is refused before it is counted.
TEST_F(LoginFloodTest, NamesLongerThanAnyUsersAreRefusedWithoutBeingCounted) {
    const std::string longName(kMaxUserNameBytes + 1, 'n');
    // The appended digit makes six different names, all too long. Were they counted, the address
    // would already be past its free failures before the next guess.
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(LoggedIn(LoginFrom("127.0.0.1", longName + std::to_string(i), "pw")));
    EXPECT_FALSE(LoggedIn(LoginFrom("127.0.0.1", "op", "guess")));
    EXPECT_TRUE(LoggedIn(LoginFrom("127.0.0.1", "op", "op-pw"))) << "the address has one failure, not seven";
}

// Guesses sent at once queue for the address's check; those that come after
// the fifth failure are held back as when sent one after another.
TEST_F(LoginFloodTest, GuessesSentAtOnceCountNoMoreThanGuessesInTurn) {
    std::vector<std::future<HttpReply>> guesses;
    for (int i = 0; i < 12; ++i) {
        guesses.push_back(std::async(std::launch::async,
                                     [this, i] { return LoginFrom("127.0.0.1", "op", "guess" + std::to_string(i)); }));
    }
    // get() waits for each reply, so all twelve guesses are settled before the clock moves.
    for (std::future<HttpReply>& guess : guesses) EXPECT_FALSE(LoggedIn(guess.get()));
    // Only the fifth failure may have set a wait. If all twelve had counted, the wait would have
    // doubled up to its cap of 60 seconds and the login below would still be refused.
    Advance(CLoginThrottle::kFirstWait);
    EXPECT_TRUE(LoggedIn(LoginFrom("127.0.0.1", "op", "op-pw"))) << "one held-back failure: a wait of one second";
}

}  // namespace
}  // namespace velmora::www::test
