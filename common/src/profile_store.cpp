/*
 * Keeps settings as INI files, one for each company and application, below the user's
 * configuration folder. Every read parses the file afresh. A write takes a lock, reads the file,
 * applies its change and replaces the file in one step, which is why readers can do without the
 * lock. The run-time readers are the same calls with a fixed company and application.
 */
#include "common/profile_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include <wx/fileconf.h>
#include <wx/mstream.h>

#include "common/file_ops.h"
#include "common/number_text.h"

namespace velmora {
namespace {

wxString ToWx(std::string_view text) { return wxString::FromUTF8(text.data(), text.size()); }

std::string FromWx(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

wxString EntryPath(std::string_view section, std::string_view name) {
    // The leading slash makes the path absolute for wxConfig, so it does not depend on a current
    // group. A slash inside the section names a nested group.
    return "/" + ToWx(section) + "/" + ToWx(name);
}

// Holds the key's lock file locked for writing, so that read-modify-write
// cycles of every process and thread follow one another.
class CProfileLock {
public:
    explicit CProfileLock(const std::filesystem::path& file) {
        // The lock is on a file of its own because saving replaces the INI file by a rename; a
        // lock on the replaced file would not hold back someone who opens the new one.
        const std::string lockPath = file.string() + ".lock";
        m_fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // flock waits until the current holder closes its descriptor. The lock belongs to the open
        // file description, and each object opens its own, so threads of one process exclude each
        // other too.
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~CProfileLock() {
        if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
    }
    // A copy would close the same descriptor a second time, and the first close would already end
    // the lock.
    CProfileLock(const CProfileLock&) = delete;
    CProfileLock& operator=(const CProfileLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The key's file as it is now (empty when missing), parsed from memory.
std::unique_ptr<wxFileConfig> OpenConfig(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The stream reads straight from bytes without copying, so bytes must outlive the parsing,
    // which the wxFileConfig constructor completes.
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    auto config = std::make_unique<wxFileConfig>(stream, wxConvUTF8);
    // With expansion on, wxConfig would replace text such as $HOME in a value when it is read;
    // values must come back as stored.
    config->SetExpandEnvVars(false);
    return config;
}

// Writes the whole file through a temporary file and a rename.
bool SaveConfig(wxFileConfig& config, const std::filesystem::path& file) {
    wxMemoryOutputStream stream;
    if (!config.Save(stream, wxConvUTF8)) return false;
    const size_t size = stream.GetSize();
    std::string bytes(size, '\0');
    stream.CopyTo(bytes.data(), size);
    return WriteFileAtomically(file, bytes);
}

// Applies a change to the key's file under its lock; 1 when the file was written.
template <typename Change>
int ModifyProfile(std::string_view company, std::string_view application, Change change) {
    const std::filesystem::path file = ProfileFilePath(company, application);
    std::error_code ec;
    // The folder has to exist before the lock file can be created in it.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return 0;
    CProfileLock lock(file);
    if (!lock.Held()) return 0;
    // The file is read only once the lock is held; an earlier read could miss another writer's
    // change, and saving would then undo it.
    auto config = OpenConfig(file);
    // A change that returns false leaves the file as it was.
    if (!change(*config)) return 0;
    return SaveConfig(*config, file) ? 1 : 0;
}

std::optional<std::string> ReadEntry(std::string_view company, std::string_view application,
                                     std::string_view section, std::string_view name) {
    const std::filesystem::path file = ProfileFilePath(company, application);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    auto config = OpenConfig(file);
    wxString value;
    if (!config->Read(EntryPath(section, name), &value)) return std::nullopt;
    return FromWx(value);
}

}  // namespace

std::filesystem::path ProfileHome() {
    // XDG_CONFIG_HOME counts only as an absolute path; otherwise .config below HOME is used, and
    // the temporary folder when HOME is unset or empty.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".config";
    return std::filesystem::temp_directory_path();
}

bool CProfileHome::IsCurrent() const {
    std::error_code ec;
    // The environment is read again here, so a changed variable makes the remembered folder stale.
    // The error code turns a folder that cannot be examined into false instead of an exception.
    return ProfileHome() == m_folder && std::filesystem::is_directory(m_folder, ec);
}

std::filesystem::path ProfileFilePath(std::string_view company, std::string_view application) {
    // The extension is appended rather than replaced, so a dot in the application name survives:
    // "App.2" gives "App.2.ini".
    return ProfileHome() / std::string(company) / (std::string(application) + ".ini");
}

std::filesystem::path RunTimeInstanceLockFile() {
    return ProfileFilePath(kRunTimeCompany, kRunTimeApplication).parent_path() / "VelmoraRunTime.lock";
}

uint32_t ReadRegDword(std::string_view company, std::string_view application, std::string_view section,
                      std::string_view name, uint32_t defaultValue) {
    const auto text = ReadEntry(company, application, section, name);
    if (!text) return defaultValue;
    const auto number = ParseInteger(*text);
    if (!number) return defaultValue;
    // The cast keeps the low 32 bits, so a parsed -1 comes back as 4294967295.
    return static_cast<uint32_t>(*number);
}

std::string ReadRegString(std::string_view company, std::string_view application, std::string_view section,
                          std::string_view name, std::string_view defaultValue) {
    auto text = ReadEntry(company, application, section, name);
    return text ? *text : std::string(defaultValue);
}

int WriteRegDword(std::string_view company, std::string_view application, std::string_view section,
                  std::string_view name, uint32_t value) {
    return ModifyProfile(company, application, [&](wxFileConfig& config) {
        return config.Write(EntryPath(section, name), ToWx(std::to_string(value)));
    });
}

int WriteRegString(std::string_view company, std::string_view application, std::string_view section,
                   std::optional<std::string_view> name, std::optional<std::string_view> text) {
    return ModifyProfile(company, application, [&](wxFileConfig& config) {
        // No name deletes the whole section and no text deletes one entry. Both save the file even
        // if there was nothing to delete, while an empty text is stored as an empty value.
        if (!name) {
            config.DeleteGroup("/" + ToWx(section));
            return true;
        }
        if (!text) {
            // The false keeps the section in place when its last entry goes.
            config.DeleteEntry(EntryPath(section, *name), false);
            return true;
        }
        return config.Write(EntryPath(section, *name), ToWx(*text));
    });
}

std::string ReadRunTimeString(std::string_view section, std::string_view name, std::string_view defaultValue) {
    return ReadRegString(kRunTimeCompany, kRunTimeApplication, section, name, defaultValue);
}

uint32_t ReadRunTimeDword(std::string_view section, std::string_view name, uint32_t defaultValue) {
    return ReadRegDword(kRunTimeCompany, kRunTimeApplication, section, name, defaultValue);
}

}  // namespace velmora
