#pragma once
// Profile store: one INI file per company/application key under $XDG_CONFIG_HOME
// (default ~/.config), "<company>/<application>.ini". Every read sees the file as
// it is now; every write is atomic (temp file + rename) under a lock shared by
// all processes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr const char* kToolCompany = "Velmora-Tessaly";
inline constexpr const char* kToolApplication = "Velmora";
inline constexpr const char* kRunTimeCompany = "VelmoraRunTime";
inline constexpr const char* kRunTimeApplication = "VelmoraRunTime";

// The folder of every key's file now: $XDG_CONFIG_HOME when it is an absolute
// path, else ~/.config.
std::filesystem::path ProfileHome();
std::filesystem::path ProfileFilePath(std::string_view company, std::string_view application);
// The runtime's single-instance lock file, beside its profile.
std::filesystem::path RunTimeInstanceLockFile();

uint32_t ReadRegDword(std::string_view company, std::string_view application, std::string_view section,
                      std::string_view name, uint32_t defaultValue);
std::string ReadRegString(std::string_view company, std::string_view application, std::string_view section,
                          std::string_view name, std::string_view defaultValue);
// 1 when written.
int WriteRegDword(std::string_view company, std::string_view application, std::string_view section,
                  std::string_view name, uint32_t value);
// No name: the whole section is deleted. A name and no text: the value is deleted.
int WriteRegString(std::string_view company, std::string_view application, std::string_view section,
                   std::optional<std::string_view> name, std::optional<std::string_view> text);

// The profile folder at the time an object was made. An object that stores
// its state when it goes asks IsCurrent first: once that folder is no longer
// the profile's, or is gone, the state belongs nowhere and is not written.
class CProfileHome {
public:
    CProfileHome() : m_folder(ProfileHome()) {}
    bool IsCurrent() const;

private:
    std::filesystem::path m_folder;
};

// Shorthands for the runtime's own profile.
std::string ReadRunTimeString(std::string_view section, std::string_view name, std::string_view defaultValue);
uint32_t ReadRunTimeDword(std::string_view section, std::string_view name, uint32_t defaultValue);

}  // namespace velmora
