#pragma once
// Test side of the fake driver plug-in: opens the same library the runtime
// loaded (one instance per file) and calls its Fake* controls.
#include <dlfcn.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::test {

// The folder the fake plug-ins are built into: "fakebatch.so" exports the
// batch writes and the clock synchronisation, "fakeplain.so" only the 16 exports.
inline std::filesystem::path FakePluginFolder() { return FAKE_PLUGIN_DIR; }

class FakePluginControl {
public:
    explicit FakePluginControl(const std::string& name)
        : m_module(::dlopen((FakePluginFolder() / (name + ".so")).c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~FakePluginControl() {
        if (m_module) ::dlclose(m_module);
    }
    FakePluginControl(const FakePluginControl&) = delete;
    FakePluginControl& operator=(const FakePluginControl&) = delete;

    bool IsLoaded() const { return m_module != nullptr; }

    std::vector<std::string> Calls() const {
        auto copy = Entry<int (*)(char*, int)>("FakePluginCopyCalls");
        std::string text(static_cast<size_t>(copy(nullptr, 0)) + 1, '\0');
        text.resize(static_cast<size_t>(copy(text.data(), static_cast<int>(text.size()))));
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The recorded calls whose text starts with one of the prefixes.
    std::vector<std::string> CallsStartingWith(const std::vector<std::string>& prefixes) const {
        std::vector<std::string> matching;
        for (const std::string& call : Calls()) {
            for (const std::string& prefix : prefixes) {
                if (call.rfind(prefix, 0) == 0) {
                    matching.push_back(call);
                    break;
                }
            }
        }
        return matching;
    }
    void ClearCalls() const { Entry<void (*)()>("FakePluginClearCalls")(); }
    void HoldWrites(bool hold) const { Entry<void (*)(int)>("FakePluginHoldWrites")(hold ? 1 : 0); }
    void SetWriteDelay(int milliseconds) const { Entry<void (*)(int)>("FakePluginSetWriteDelay")(milliseconds); }
    bool WaitWrites(int count, int timeoutMs = 5000) const {
        return Entry<int (*)(int, int)>("FakePluginWaitWrites")(count, timeoutMs) == 1;
    }
    // value: a pointer to a 16-byte value record.
    bool ReportTag(const std::string& address, const void* value, int quality) const {
        return Entry<int (*)(const char*, const void*, int)>("FakePluginReportTag")(address.c_str(), value,
                                                                                  quality) == 1;
    }
    bool PollDevice(const std::string& station, const std::vector<uint8_t>& request,
                    const std::vector<uint8_t>& reply) const {
        using Poll = int (*)(const char*, const uint8_t*, int, const uint8_t*, int);
        return Entry<Poll>("FakePluginPollDevice")(station.c_str(), request.data(), static_cast<int>(request.size()),
                                                   reply.data(), static_cast<int>(reply.size())) == 1;
    }

private:
    template <typename Fn>
    Fn Entry(const char* name) const {
        return reinterpret_cast<Fn>(::dlsym(m_module, name));
    }

    void* m_module;
};

}  // namespace velmora::test
