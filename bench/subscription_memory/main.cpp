// bench_subscription_memory [subscriptions] [items each]: resident memory of
// the real VelmoraRunTime holding XML-DA subscriptions. The runtime serves a
// device of 1,000 tags; the idle resident size is read once it has settled,
// then again after the subscriptions (default 100 of 1,000 items: the default
// cap of 100,000 items; one client address holds a quarter of it, so take at
// least 4 of 25,000) and after they are cancelled, each request on a
// connection of its own and each subscription from an address of its own
// (127.0.0.x). The goal for 100,000 items is 64 MB above the idle runtime.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "http_client.h"
#include "support/runtime_process.h"

namespace {

using velmora::www::test::CHttpConnection;

constexpr int kTags = 1000;
constexpr double kGoalMB = 64;
constexpr auto kSettle = std::chrono::seconds(3);

std::string TagName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "Flow_%04d", index);
    return name;
}

// Driver Plant, channel Line01 (nobody listens at its address), device Meter.
std::string Project() {
    std::string tags;
    for (int i = 0; i < kTags; ++i) {
        tags += "<Tag ItemID=\"" + TagName(i) + "\" RegisterID=\"3\" Address=\"" + std::to_string(i + 1) +
                "\" DataType=\"2\" ModbusType=\"3\" ModbusAddr=\"" + std::to_string(i + 1) + "\"/>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KVZ Version=\"1\" Port=\"" +
           std::to_string(velmora::testing::PickFreePort()) +
           "\" WhichPort=\"2\"><Driver Name=\"Plant\" PluginName=\"netmbap\" PluginType=\"1\" PollingTime=\"1000\">"
           "<Channels><Channel Name=\"Line01\" IP=\"127.0.0.1\" Port=\"1\" TimeOut=\"300\"><Devices>"
           "<Device Name=\"Meter\" DeviceID=\"1\" StationID=\"1\" AO=\"2000\"><Tags>" +
           tags + "</Tags><Groups/></Device></Devices></Channel></Channels></Driver><Vars/><JSs/></KVZ>\n";
}

std::string SoapRequest(const std::string& operation, const std::string& body) {
    const std::string envelope = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" +
                                 body + "</soap:Body></soap:Envelope>";
    return "POST /soap/" + operation + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nContent-Length: " +
           std::to_string(envelope.size()) + "\r\n\r\n" + envelope;
}

// The subscription's handle, empty when none was given.
std::string Subscribe(CHttpConnection& connection, int first, int items) {
    std::string list;
    for (int i = 0; i < items; ++i) {
        const int index = (first + i) % kTags;
        list += "<Items ItemName=\"Plant.Line01.Meter." + TagName(index) + "\" ClientItemHandle=\"h" +
                std::to_string(first + i) + "\"/>";
    }
    const auto reply = connection.Exchange(
        SoapRequest("Subscribe", "<Subscribe ReturnValuesOnReply=\"true\" SubscriptionPingRate=\"3600\">"
                                 "<ItemList>" + list + "</ItemList></Subscribe>"),
        60000);
    const std::string mark = "ServerSubHandle=\"";
    const size_t at = reply.body.find(mark);
    if (at == std::string::npos) {
        std::fprintf(stderr, "status %d: %.300s\n", reply.status, reply.raw.c_str());
        return {};
    }
    const size_t end = reply.body.find('"', at + mark.size());
    return reply.body.substr(at + mark.size(), end - at - mark.size());
}

bool Cancel(CHttpConnection& connection, const std::string& handle) {
    const auto reply = connection.Exchange(
        SoapRequest("SubscriptionCancel", "<SubscriptionCancel ServerSubHandle=\"" + handle + "\"/>"));
    return reply.body.find("SubscriptionCancelResponse") != std::string::npos;
}

// VmRSS of the process in MB, 0 when it cannot be read.
double ResidentMB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int subscriptions = argc > 1 ? std::atoi(argv[1]) : 100;
    const int itemsEach = argc > 2 ? std::atoi(argv[2]) : 1000;
    if (subscriptions <= 0 || itemsEach <= 0) return 2;
    velmora::testing::CRunTimeProcess runtime;
    runtime.WriteProject(Project());
    if (!runtime.Start("Web Server Listening Port:", std::chrono::seconds(60))) {
        std::fprintf(stderr, "VelmoraRunTime did not start:\n%s\n", runtime.Output().c_str());
        return 1;
    }
    std::this_thread::sleep_for(kSettle);
    const double idle = ResidentMB(runtime.Pid());

    std::vector<std::string> handles;
    for (int s = 0; s < subscriptions; ++s) {
        CHttpConnection connection(runtime.WebPort(), "127.0.0." + std::to_string(1 + s % 254));
        handles.push_back(Subscribe(connection, s * itemsEach, itemsEach));
        if (handles.back().empty()) {
            std::fprintf(stderr, "subscription %d was refused\n", s + 1);
            return 1;
        }
    }
    std::this_thread::sleep_for(kSettle);
    const double subscribed = ResidentMB(runtime.Pid());
    for (const std::string& handle : handles) {
        CHttpConnection connection(runtime.WebPort());
        if (!Cancel(connection, handle)) {
            std::fprintf(stderr, "subscription %s was not cancelled\n", handle.c_str());
            return 1;
        }
    }
    std::this_thread::sleep_for(kSettle);
    const double cancelled = ResidentMB(runtime.Pid());

    const long items = static_cast<long>(subscriptions) * itemsEach;
    const double growth = subscribed - idle;
    std::printf("idle runtime:                       %8.1f MB resident\n", idle);
    std::printf("%ld items in %d subscriptions:  %8.1f MB resident, %+.1f MB over idle (%.0f bytes/item)\n", items,
                subscriptions, subscribed, growth, growth * 1048576.0 / static_cast<double>(items));
    std::printf("after cancelling them:              %8.1f MB resident, %+.1f MB over idle\n", cancelled,
                cancelled - idle);
    std::printf("goal for 100000 items:              %8.1f MB over idle; ours %.1f MB, ratio %.2f\n", kGoalMB,
                growth * 100000.0 / static_cast<double>(items), growth * 100000.0 / static_cast<double>(items) / kGoalMB);
    return 0;
}
