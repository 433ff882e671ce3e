#pragma once
// One running instance per user profile: a lock file held for the process's life.
#include <filesystem>

namespace velmora {

class CSingleInstance {
public:
    explicit CSingleInstance(const std::filesystem::path& lockFile);
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // False when another process holds the lock.
    bool IsFirst() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace velmora
