#pragma once
// Application-wide state the tool's parts share beside the document, read and
// changed on the user-interface thread.
namespace velmora::tool {

struct AppState {
    static constexpr int kDefaultTagLimit = 2048;
    int tagLimit = kDefaultTagLimit;  // highest tag count the gateway takes
};

}  // namespace velmora::tool
