#pragma once
// Script texts compiled once per context, for runs in a scope object of their
// own. Kept rooted until cleared; the cache is bounded, as queued texts come
// from the project's scripts but any text may be queued.
#include <js/RootingAPI.h>
#include <js/TypeDecls.h>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

namespace velmora {

class CCompiledScripts {
public:
    static constexpr size_t kCap = 256;

    // The compiled text, compiled now when it is new; none with the compile
    // error pending on the context. Called inside the shared realm.
    JSScript* Get(JSContext* cx, const std::string& text);
    // Releases every compiled script (before the context goes).
    void Clear() { m_scripts.clear(); }
    size_t Size() const { return m_scripts.size(); }

private:
    std::unordered_map<std::string, std::unique_ptr<JS::PersistentRooted<JSScript*>>> m_scripts;
};

}  // namespace velmora
