#pragma once
// Application-wide state the tool's parts share, read and changed on the
// user-interface thread.
namespace velmora::tool {

struct AppState {
    static constexpr int kDefaultTagLimit = 2048;
    bool localMode = false;   // monitor this PC (true) or a gateway
    bool monitoring = false;  // while set, editing commands are refused
    int tagLimit = kDefaultTagLimit;
};

}  // namespace velmora::tool
