#pragma once
// The attacks of bench_web_attack. Each runs against a fresh runtime and
// answers its figures, every one beside the same figure of the idle runtime.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "attack_runtime.h"

namespace velmora::bench {

struct AttackFigure {
    std::string name;
    double attack = 0;  // under or after the attack
    double idle = 0;    // the idle runtime, same run
    double goal = 0;    // the attack figure stays below it; 0: no goal
};

using AttackCase = std::vector<AttackFigure> (*)(CAttackRunTime& runtime);

// `count` Items elements that name the runtime's memory tags in turn.
std::string ItemsOfTags(const CAttackRunTime& runtime, int count);

// The resident memory's peak and the worst one-item Read while an action ran.
struct Sampled {
    double peakMb = 0;
    double worstReadMs = 0;
};
// Samples every 50 ms while the action runs on a thread of its own.
Sampled SampleDuring(CAttackRunTime& runtime, const std::function<void()>& action);

// The HTTP statuses that requests running in parallel got.
class StatusCounts {
public:
    void Add(int status);
    // One that was not 200, if any; 200 otherwise.
    int Worst() const;
    // How many were answered 200, 503 and otherwise (or not at all).
    std::vector<AttackFigure> Figures(const std::string& what) const;

private:
    mutable std::mutex m_lock;
    std::map<int, int> m_counts;
};

// One-item Reads from the address, one a second; their times in ms (30 s for none).
std::vector<double> ReadsOnceASecond(CAttackRunTime& runtime, int reads, const std::string& address = "127.0.0.1");

// GetHistoryList of every row of the tag "Flow", in that many History elements.
std::string HistoryListRequest(int elements);

// GetHistoryList with 100 History elements over 200,000 rows.
std::vector<AttackFigure> HistoryFlood(CAttackRunTime& runtime);
// 48 parallel POSTs of 16 MiB bodies.
std::vector<AttackFigure> BodyFlood(CAttackRunTime& runtime);
// 256 quiet Modbus TCP connections, then a new master.
std::vector<AttackFigure> ModbusIdleFlood(CAttackRunTime& runtime);
// A master at 127.0.0.1 polling every 500 ms for 20 s while 127.0.0.2 opens
// 1,000 connections a second; or polls on 255 connections every 100 ms and
// opens 9 more a second.
std::vector<AttackFigure> ModbusNewConnectionFlood(CAttackRunTime& runtime);
std::vector<AttackFigure> ModbusPollingFlood(CAttackRunTime& runtime);

// Slow and heavy clients; Reads and logins of an ordinary client meanwhile.
// 4 bodies of 16 MiB announced, each sent a byte a second.
std::vector<AttackFigure> SlowBodies(CAttackRunTime& runtime);
// 200 bodies sent a byte a second.
std::vector<AttackFigure> TrickledBodies(CAttackRunTime& runtime);
// GetHistoryList with 200 History elements over 200,000 rows, a login 1 s later.
std::vector<AttackFigure> HistoryBesideLogin(CAttackRunTime& runtime);
// Wrong logins from 64 addresses; the administrator's right logins meanwhile.
std::vector<AttackFigure> WrongLoginFlood(CAttackRunTime& runtime);

// On 500 memory tags: GetProperties of 10,000 ItemIDs and 10,000 PropertyNames;
// Browse with 2,000 PropertyNames; a refresh of all items of a subscription
// named 500 times; 9 rounds of 8 parallel Reads of 99,990 items.
std::vector<AttackFigure> PropertiesFlood(CAttackRunTime& runtime);
std::vector<AttackFigure> BrowseFlood(CAttackRunTime& runtime);
std::vector<AttackFigure> RefreshFlood(CAttackRunTime& runtime);
std::vector<AttackFigure> ParallelReads(CAttackRunTime& runtime);

// 1,000 Subscribes from 1, 3 and 200 addresses, then a real client's Subscribe.
std::vector<AttackFigure> SubscriptionFlood(CAttackRunTime& runtime);
// 4 addresses fill the table of 1,000 subscriptions with their shares; a fifth
// subscribes and refreshes.
std::vector<AttackFigure> SubscriptionTableFull(CAttackRunTime& runtime);
// Deletes of 100,000 history rows each and a query over 200,000, against the time limit.
std::vector<AttackFigure> HistoryDeletes(CAttackRunTime& runtime);
// 600 idle connections from one address; another address reads once a second.
std::vector<AttackFigure> IdleConnectionFlood(CAttackRunTime& runtime);
// Resident memory before, at the peak and 15 s after: 128 parallel GetProperties
// of 3,000 items by 1,000 property names; 32 parallel Reads of 100,000 items.
std::vector<AttackFigure> ParallelProperties(CAttackRunTime& runtime);
std::vector<AttackFigure> ParallelLargeReads(CAttackRunTime& runtime);

// Crowds of connections from many addresses, each address within its share,
// and one address that reconnects past its share as fast as it can: Reads from
// another address once a second for 15 s and an administrator's login.
// 1,000 idle from 200 addresses; 400 sending their headers a byte a second
// from 200 addresses; 600 idle from 50 addresses.
std::vector<AttackFigure> IdleCrowd(CAttackRunTime& runtime);
std::vector<AttackFigure> SlowHeaderCrowd(CAttackRunTime& runtime);
std::vector<AttackFigure> IdleCrowdOfFifty(CAttackRunTime& runtime);
std::vector<AttackFigure> ReconnectFlood(CAttackRunTime& runtime);
// One address holding 60 half-open requests: a GetStatus of its own on a new
// connection; 60 Writes and 100 GetHistoryList on further connections, and
// whether those that took effect or ran were answered. Needs 61 memory tags.
std::vector<AttackFigure> AddressAtItsShare(CAttackRunTime& runtime);
// A Read of 80,000 items, about 9 MB of reply, on the idle runtime.
std::vector<AttackFigure> LargeReadOnIdleGateway(CAttackRunTime& runtime);

}  // namespace velmora::bench
