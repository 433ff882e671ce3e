// Usage: bench_soak [seconds of load, default 120]
// Runs the real VelmoraRunTime with a 100 ms cyclic script and a polled device,
// measures Modbus and XML-DA latency alone (the idle baseline), then under 16
// Modbus masters, XML-DA readers and 200 half-open web and Modbus connections.
// Prints missed script runs, p99 latencies beside the baseline, and the
// runtime's CPU and memory at the start and the end of the load, and its memory
// once a minute meanwhile.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "http_client.h"
#include "process_figures.h"
#include "reference_server.h"
#include "soak_load.h"
#include "support/modbus_master.h"
#include "support/runtime_process.h"

namespace {

using namespace std::chrono_literals;
using velmora::testing::CModbusMaster;
using velmora::testing::CRunTimeProcess;
using velmora::www::test::CHttpConnection;

// These two numbers repeat the ModbusAddr of Tick and MaxGap in the project text below and have to
// change with it.
constexpr int kTickRegister = 1;
constexpr int kMaxGapRegister = 4;
constexpr auto kBaseline = 10s;
// One window is measured at the start of the load and one at its end, so a run needs at least two
// of them.
constexpr auto kCpuWindow = 10s;
constexpr auto kMemoryPeriod = std::chrono::minutes(1);

// Builds the project the runtime loads: one channel to the device on devicePort with ten tags,
// four variables and the script that updates them. The tags get Modbus addresses 101 to 110, clear
// of the variables' 1 to 4.
std::string Project(int modbusPort, int devicePort) {
    std::string deviceTags;
    for (int i = 1; i <= 10; ++i) {
        deviceTags += "<Tag ItemID=\"D" + std::to_string(i) + "\" RegisterID=\"3\" Address=\"" + std::to_string(i) +
                      "\" DataType=\"2\" ModbusType=\"3\" ModbusAddr=\"" + std::to_string(100 + i) + "\"/>";
    }
    // The script counts and times modulo 65536, so its values fit a 16-bit register. A gap stays
    // right across the wrap: with Last at 65500 and now at 100, (100 - 65500 + 65536) % 65536 is
    // 136 ms.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KVZ Version=\"1\" Port=\"" + std::to_string(modbusPort) +
           "\" WhichPort=\"2\" LittleEndian=\"0\"><Driver ID=\"1\" Name=\"Plc\" PluginName=\"netmbap\" "
           "PluginType=\"1\" PollingTime=\"100\"><Channels><Channel ID=\"2\" Name=\"Line\" IP=\"127.0.0.1\" Port=\"" +
           std::to_string(devicePort) +
           "\" TimeOut=\"1000\"><Devices><Device ID=\"3\" Name=\"Unit\" AI=\"20\" AO=\"300\" BI=\"20\" BO=\"20\" "
           "DeviceID=\"1\" StationID=\"1\" IntervalDelay=\"0\" WriteDelay=\"0\"><Tags>" +
           deviceTags +
           "</Tags><Groups/></Device></Devices></Channel></Channels></Driver><Vars>"
           "<Tag ItemName=\"Tick\" ItemID=\"Tick\" DataType=\"2\" Value=\"0\" ModbusID=\"1\" ModbusType=\"3\" "
           "ModbusAddr=\"1\"/>"
           "<Tag ItemName=\"Copy\" ItemID=\"Copy\" DataType=\"2\" Value=\"0\" ModbusID=\"1\" ModbusType=\"3\" "
           "ModbusAddr=\"2\"/>"
           "<Tag ItemName=\"Last\" ItemID=\"Last\" DataType=\"2\" Value=\"0\" ModbusID=\"1\" ModbusType=\"3\" "
           "ModbusAddr=\"3\"/>"
           "<Tag ItemName=\"MaxGap\" ItemID=\"MaxGap\" DataType=\"2\" Value=\"0\" ModbusID=\"1\" ModbusType=\"3\" "
           "ModbusAddr=\"4\"/></Vars><JSs>"
           "<script JSName=\"Tick\" Interval=\"100\" ExecuteType=\"0\" TagName=\"\" AtTime=\"\"><js>"
           "SetTagValue(\"Tick\", (parseInt(ReadFromTag(\"Tick\"), 10) + 1) % 65536);"
           "MoveValue(\"Plc.Line.Unit.D5\", \"Copy\");"
           // The script times itself: the longest time between two of its runs, in ms.
           "var now = Date.now() % 65536;"
           "var gap = (now - parseInt(ReadFromTag(\"Last\"), 10) + 65536) % 65536;"
           "SetTagValue(\"Last\", now);"
           "if (gap > parseInt(ReadFromTag(\"MaxGap\"), 10)) SetTagValue(\"MaxGap\", gap);"
           "</js></script></JSs></KVZ>";
}

// Asks for two variables and one device tag in a single request, so a read covers both kinds of
// item.
std::string ReadRequest() {
    const std::string body =
        "<soap:Envelope><soap:Body><Read><ItemList><Items ItemName=\"Tick\"/><Items ItemName=\"Copy\"/>"
        "<Items ItemName=\"Plc.Line.Unit.D1\"/></ItemList></Read></soap:Body></soap:Envelope>";
    // The length is taken from the finished body, so the item list can be edited without touching
    // the header.
    return "POST /soap/Read HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Connects when called, which CRequestLoop does on each of its threads, so every thread reads over
// a connection of its own. The shared pointer keeps that connection alive for as long as the
// returned function exists.
CRequestLoop::Request ModbusReader(int port) {
    auto master = std::make_shared<CModbusMaster>(port);
    master->Connect();
    return [master] { return master->ReadRegisters(1, 10).has_value(); };
}

// Keeps one HTTP connection for all requests of a thread and replaces it when it is found closed,
// so one lost connection does not fail every later read. An answer other than status 200 counts as
// a failure.
CRequestLoop::Request SoapReader(int port) {
    auto connection = std::make_shared<CHttpConnection>(port);
    const std::string request = ReadRequest();
    return [connection, port, request]() mutable {
        if (!connection->IsOpen()) connection = std::make_shared<CHttpConnection>(port);
        return connection->Exchange(request).status == 200;
    };
}

// One slow reader for each protocol, pausing 20 ms between requests and keeping latencies. The
// same two run through the idle and the loaded phase, so both sets of figures come from the same
// kind of request.
struct Probes {
    Probes(int modbusPort, int webPort)
        : modbus(1, [=] { return ModbusReader(modbusPort); }, 20ms, true),
          soap(1, [=] { return SoapReader(webPort); }, 20ms, true) {}
    CRequestLoop modbus;
    CRequestLoop soap;
};

// Sleeps for the time, printing the runtime's resident memory once a minute
// beside the half-open connections reopened so far.
void SleepPrintingMemory(pid_t pid, const ProcessFigures& start, std::chrono::seconds time,
                         const std::function<long()>& reopened) {
    const auto end = std::chrono::steady_clock::now() + time;
    // Deadlines count from the start of the load, not from this call. With 120 s of load the call
    // comes after about 10 s and lasts 100 s, so one line is printed, at 60 s.
    for (auto next = start.at + kMemoryPeriod; next < end; next += kMemoryPeriod) {
        std::this_thread::sleep_until(next);
        const ProcessFigures now = ReadProcessFigures(pid);
        std::printf("minute %3d: runtime RSS %8ld KiB (%+ld KiB since the load began), %ld half-open "
                    "connections reopened\n",
                    static_cast<int>(std::chrono::duration_cast<std::chrono::minutes>(now.at - start.at).count()),
                    now.residentKiB, now.residentKiB - start.residentKiB, reopened());
        // Flushed so that each line shows up at once even when the output goes to a file or a
        // pipe.
        std::fflush(stdout);
    }
    // The last minute mark rarely falls on the end, so the remaining time is slept here.
    std::this_thread::sleep_until(end);
}

// The ratio is printed as 0 when there are no idle samples, which avoids a division by zero.
void PrintLatency(const char* what, const std::vector<double>& idle, const std::vector<double>& loaded) {
    const double idleP99 = Percentile(idle, 0.99);
    const double loadedP99 = Percentile(loaded, 0.99);
    std::printf("%-10s p99 idle %9.0f us   under load %9.0f us   ratio %5.2f   (%zu / %zu samples)\n", what, idleP99,
                loadedP99, idleP99 > 0 ? loadedP99 / idleP99 : 0.0, idle.size(), loaded.size());
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 120;
    // Two windows of 10 s make 20 the least. An argument that is not a number becomes 0 and is
    // refused here too.
    if (seconds < 2 * static_cast<int>(kCpuWindow.count())) {
        std::fprintf(stderr, "give at least %d seconds of load\n", 2 * static_cast<int>(kCpuWindow.count()));
        return 2;
    }
    // The polled device has to listen before the project is written, because its port goes into
    // the project text.
    ReferenceServer device;
    if (!device.Listening()) return 1;
    const int modbusPort = velmora::testing::PickFreePort();
    CRunTimeProcess runtime;
    runtime.WriteProject(Project(modbusPort, device.Port()));
    if (!runtime.Start()) {
        std::fprintf(stderr, "the runtime did not start:\n%s\n", runtime.Output().c_str());
        return 1;
    }
    // The watch asks every 200 ms, twice the script's interval, so a script that keeps time has
    // changed the counter between two questions.
    CScriptWatch watch(modbusPort, kTickRegister, 200ms);
    Probes probes(modbusPort, runtime.WebPort());

    std::this_thread::sleep_for(kBaseline);
    // Taking the latencies also clears them, so what is taken at the end holds no samples from the
    // baseline.
    const std::vector<double> idleModbus = probes.modbus.TakeLatencies();
    const std::vector<double> idleSoap = probes.soap.TakeLatencies();

    {
        // The script's first run measures against a Last of 0, and the startup may add gaps of its
        // own. Clearing the maximum here limits it to what happens from now on.
        CModbusMaster gapReset(modbusPort);
        if (!gapReset.Connect() || !gapReset.WriteRegister(kMaxGapRegister, 0)) return 1;
    }
    // Read before any load thread exists, as the reference for the memory growth and the first CPU
    // window.
    const ProcessFigures loadStart = ReadProcessFigures(runtime.Pid());
    long reopened = 0;
    {
        // The generators live in this block, so its end stops the load before the final latencies
        // are printed. They run without a pause and keep no latencies; the probes alone supply
        // those.
        CRequestLoop masters(16, [=] { return ModbusReader(modbusPort); }, 0ms, false);
        CRequestLoop readers(4, [&] { return SoapReader(runtime.WebPort()); }, 0ms, false);
        // The header promises 1000 bytes and five follow, so the server is left waiting for the
        // rest of the body.
        const std::string webStart = "POST /soap/Read HTTP/1.1\r\nHost: a\r\nContent-Length: 1000\r\n\r\n<soap";
        CHalfOpenConnections halfWeb(runtime.WebPort(), 100, {webStart.begin(), webStart.end()});
        // Three bytes are fewer than the seven of a Modbus TCP header, so no request can be
        // complete.
        CHalfOpenConnections halfModbus(modbusPort, 100, {0x00, 0x01, 0x00});
        std::this_thread::sleep_for(kCpuWindow);
        const ProcessFigures firstWindow = ReadProcessFigures(runtime.Pid());
        // The two windows are part of the requested time: of 120 s, 100 are spent here.
        SleepPrintingMemory(runtime.Pid(), loadStart, std::chrono::seconds(seconds) - 2 * kCpuWindow,
                            [&] { return halfWeb.Reopened() + halfModbus.Reopened(); });
        // A new reading is needed because the last window must not include the CPU time of the
        // middle part.
        const ProcessFigures lastWindowStart = ReadProcessFigures(runtime.Pid());
        std::this_thread::sleep_for(kCpuWindow);
        const ProcessFigures loadEnd = ReadProcessFigures(runtime.Pid());
        // Copied out because both counters end with this block, while the total is printed after
        // it.
        reopened = halfWeb.Reopened() + halfModbus.Reopened();
        std::printf("load: %ld Modbus reads (%ld failed), %ld XML-DA reads (%ld failed)\n", masters.Successes(),
                    masters.Failures(), readers.Successes(), readers.Failures());
        // Comparing the first window with the last shows whether the CPU use climbs while the load
        // stays the same.
        std::printf("runtime CPU  first %2ds %6.1f %%   last %2ds %6.1f %%\n", static_cast<int>(kCpuWindow.count()),
                    CpuPercent(loadStart, firstWindow), static_cast<int>(kCpuWindow.count()),
                    CpuPercent(lastWindowStart, loadEnd));
        std::printf("runtime RSS  start %8ld KiB   end %8ld KiB   growth %+ld KiB\n", loadStart.residentKiB,
                    loadEnd.residentKiB, loadEnd.residentKiB - loadStart.residentKiB);
    }
    std::printf("half-open connections closed by the runtime and opened again: %ld\n", reopened);
    PrintLatency("Modbus", idleModbus, probes.modbus.TakeLatencies());
    PrintLatency("XML-DA", idleSoap, probes.soap.TakeLatencies());
    std::printf("script: %ld readings 200 ms apart, stalls (200 ms or more without a run): %ld, longest time "
                "without a run seen: %ld ms, failed reads: %ld\n",
                watch.Readings(), watch.Gaps(), watch.LongestUnchangedMs(), watch.Failures());
    // MaxGap comes from the script's own clock, so it also catches gaps too short for the 200 ms
    // watch. A failed connection or read is printed as -1.
    CModbusMaster gapReader(modbusPort);
    const auto maxGap = gapReader.Connect() ? gapReader.ReadRegister(kMaxGapRegister) : std::nullopt;
    std::printf("script: longest time between two runs, timed by the script itself: %d ms\n", maxGap ? *maxGap : -1);
    return 0;
}
