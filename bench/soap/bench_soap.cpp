// Usage: bench_soap [requests per connection]
// XML-DA Read over HTTP from the runtime manager's tags, beside an empty
// civetweb handler with the same settings, on 1, 16 and 64 keep-alive
// connections, both servers measured in turn in the same run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_project.h"
#include "soap_client.h"

using namespace velmora::bench;

namespace {

std::vector<std::string> MemoryNames(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string name = "M";
        name += std::to_string(i);
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(100, std::atoi(argv[1])) : 3000;
    CBenchRunTime runtime(GeneratedProject(1, 1, 100, 100));
    CEmptyHandlerServer empty;
    if (!runtime.Started() || empty.Port() == 0) {
        std::fprintf(stderr, "a server did not start\n");
        return 1;
    }
    const std::string one = ReadRequest(MemoryNames(1));
    const std::string hundred = ReadRequest(MemoryNames(100));
    const std::string bare = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

    std::printf("%d requests per connection, keep-alive, default web server settings\n", count);
    const Figures empty1 = Measure(empty.Port(), bare, count);
    const Figures one1 = Measure(runtime.Port(), one, count);
    const Figures hundred1 = Measure(runtime.Port(), hundred, count);
    const Figures empty16 = Measure(empty.Port(), bare, count, 16);
    const Figures one16 = Measure(runtime.Port(), one, count, 16);
    const Figures hundred16 = Measure(runtime.Port(), hundred, count / 4, 16);
    const Figures empty64 = Measure(empty.Port(), bare, count / 8, 64);
    const Figures one64 = Measure(runtime.Port(), one, count / 8, 64);
    Print("empty civetweb handler, 1 connection", empty1);
    Print("XML-DA Read 1 item, 1 connection", one1);
    Print("XML-DA Read 100 items, 1 connection", hundred1);
    Print("empty civetweb handler, 16 connections", empty16);
    Print("XML-DA Read 1 item, 16 connections", one16);
    Print("XML-DA Read 100 items, 16 connections", hundred16);
    Print("empty civetweb handler, 64 connections", empty64);
    Print("XML-DA Read 1 item, 64 connections", one64);
    const bool ok = empty1.ok && one1.ok && hundred1.ok && empty16.ok && one16.ok && hundred16.ok && empty64.ok &&
                    one64.ok;
    if (!ok) return 1;
    PrintRatio("Read 1 item, 16 connections / empty handler", one16.perSecond, empty16.perSecond, 0.5);
    PrintRatio("Read 100 items, 16 connections / 1 connection", hundred16.perSecond, hundred1.perSecond, 4.0);
    PrintRatio("Read 100 items, 1 connection / empty handler", hundred1.perSecond, empty1.perSecond, 0.5);
    PrintRatio("Read 1 item, 1 connection / empty handler", one1.perSecond, empty1.perSecond, 0.0);
    std::printf("%-52s %8.1f ms   (empty handler %.1f ms; goal < 1000 ms: %s)\n",
                "64 keep-alive clients, slowest answer", one64.maxUs / 1000, empty64.maxUs / 1000,
                one64.maxUs < 1e6 ? "met" : "NOT met");
    return 0;
}
