#pragma once
// One running instance per user profile: a lock file held for the process's life.
#include <filesystem>
#include <string>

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

// What a second instance says before it ends: the program and the profile the
// running one serves.
std::string SecondInstanceMessage();

}  // namespace velmora
