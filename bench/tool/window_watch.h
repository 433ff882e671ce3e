#pragma once
// Watches the X display for the top-level windows of programs started after
// it: the moment a window whose title passes a test is first shown (mapped
// with such a title, or given it while mapped). Without a window manager (plain
// xvfb-run), program windows are the root window's own children.
#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "bench_timing.h"

using Display = struct _XDisplay;

class CWindowWatch {
public:
    CWindowWatch();  // on $DISPLAY
    ~CWindowWatch();
    CWindowWatch(const CWindowWatch&) = delete;
    CWindowWatch& operator=(const CWindowWatch&) = delete;

    bool Watching() const { return m_display != nullptr; }

    // When a window of process `pid` with a wanted title was first seen shown;
    // nothing by the deadline.
    std::optional<velmora::bench::Clock::time_point> WaitForShown(int pid,
                                                                  const std::function<bool(const std::string&)>& wanted,
                                                                  velmora::bench::Clock::time_point deadline);

private:
    std::string Title(unsigned long window) const;
    // The _NET_WM_PID the toolkit gives its windows; -1 without it.
    long Pid(unsigned long window) const;

    Display* m_display = nullptr;
    unsigned long m_utf8 = 0;      // atom UTF8_STRING
    unsigned long m_netName = 0;   // atom _NET_WM_NAME
    unsigned long m_netPid = 0;    // atom _NET_WM_PID
    std::set<unsigned long> m_mapped;
};
