#pragma once
// Mean cost of one script run on a script thread, two ways.
#include <string>

namespace velmora::bench {

struct RunCost {
    double microseconds = -1;  // per run; -1 when the engine could not be set up
    int runs = 0;
    int failures = 0;
};

// The runtime's way: one context and global, the text compiled once, each run
// in a scope of its own.
RunCost SharedContextRunCost(const std::string& text, int runs);
// The way before: for every run a fresh global with the standard classes and
// the script functions, and the text compiled and evaluated in it.
RunCost FreshGlobalRunCost(const std::string& text, int runs);

}  // namespace velmora::bench
