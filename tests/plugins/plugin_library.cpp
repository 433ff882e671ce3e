/*
 * Opens a driver plug-in as a shared object and binds its entry points to the members by name: the
 * constructor either sets every pointer or throws with no library left open.
 */
#include "plugin_library.h"

#include <dlfcn.h>

#include <stdexcept>

namespace plugin_test {

CPluginLibrary::CPluginLibrary(const std::string& name) {
    const std::string path = std::string(VELMORA_BIN_DIR) + "/Plugin/" + name + ".so";
    // RTLD_LOCAL keeps the same-named exports of two loaded plug-ins apart.
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) throw std::runtime_error(std::string("dlopen failed: ") + dlerror());
// The argument serves as member and, through #name, as symbol text, so both spellings must match.
#define RESOLVE(name) Resolve(name, #name)
    RESOLVE(CreateNetWorkChannel);
    RESOLVE(CreateSerialPortChannel);
    RESOLVE(RemoveChannel);
    RESOLVE(AddDevice);
    RESOLVE(RemoveDevice);
    RESOLVE(SetWordPacketParameter);
    RESOLVE(SetBitPacketParameter);
    RESOLVE(AddTag);
    RESOLVE(RemoveTag);
    RESOLVE(DOStart);
    RESOLVE(DOStop);
    RESOLVE(GetTagValue);
    RESOLVE(SetTagValue);
    RESOLVE(EnableTagReadNotify);
    RESOLVE(EnableDeviceStatusNotify);
    RESOLVE(EnableCommStatusNotify);
    RESOLVE(EnableLogNotify);
#undef RESOLVE
}

CPluginLibrary::~CPluginLibrary() {
    if (m_handle) dlclose(m_handle);
}

template <typename Fn>
void CPluginLibrary::Resolve(Fn& target, const char* symbol) {
    target = reinterpret_cast<Fn>(dlsym(m_handle, symbol));
    if (!target) {
        // A constructor that throws gets no destructor call, so the handle is released here.
        dlclose(m_handle);
        m_handle = nullptr;
        throw std::runtime_error(std::string("missing entry point ") + symbol);
    }
}

bool CPluginLibrary::Exports(const char* symbol) const { return dlsym(m_handle, symbol) != nullptr; }

}  // namespace plugin_test
