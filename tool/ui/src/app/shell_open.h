#pragma once
// Opens a document or a web page with the desktop's default program; tests
// record the request instead.
#include <filesystem>
#include <string>

namespace velmora::tool {

class IShellOpen {
public:
    virtual ~IShellOpen() = default;
    // False when no program could be started.
    virtual bool OpenFile(const std::filesystem::path& file) = 0;
    virtual bool OpenUrl(const std::string& url) = 0;
};

class CDefaultShell : public IShellOpen {
public:
    bool OpenFile(const std::filesystem::path& file) override;
    bool OpenUrl(const std::string& url) override;
};

}  // namespace velmora::tool
