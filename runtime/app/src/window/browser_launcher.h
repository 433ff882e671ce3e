#pragma once
// Opens a web address in the user's browser; tests record the address instead.
#include <string>

namespace velmora {

class IBrowserLauncher {
public:
    virtual ~IBrowserLauncher() = default;
    // False when no browser could be started.
    virtual bool Open(const std::string& url) = 0;
};

class CDefaultBrowser : public IBrowserLauncher {
public:
    bool Open(const std::string& url) override;
};

}  // namespace velmora
