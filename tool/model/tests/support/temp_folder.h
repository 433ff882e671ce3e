/*
 * Creates a uniquely named directory under the system's temporary path and deletes it when the
 * object goes out of scope. Files are written and read whole, as raw bytes. Copying is ruled out
 * because two objects with one path would both delete it.
 */
#pragma once
// A fresh temporary folder for one test, removed with everything in it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace velmora::tool::testing {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-model-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer and not a
        // literal.
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code error;
        // A test may have taken rights away from the folder; without them its entries could not be
        // removed. Errors are dropped, as this is a destructor.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, error);
        std::filesystem::remove_all(m_path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

    std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary, so the file is flushed and closed before the path is
        // returned.
        std::ofstream(m_path / name, std::ios::binary) << bytes;
        return m_path / name;
    }
    std::string Read(const std::string& name) const { return ReadFile(m_path / name); }

    static std::string ReadFile(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_path;
};

}  // namespace velmora::tool::testing
