#pragma once
// The option that makes the web administrator: "--admin-password" sets the
// user "admin" in Users.dat as an administrator with the password from the
// environment variable VELMORA_ADMIN_PASSWORD, or with a random password that
// is printed once. No password is built in.
#include "users/user_store.h"

namespace velmora {

inline constexpr const char* kAdminPasswordOption = "--admin-password";
inline constexpr const char* kAdminPasswordVariable = "VELMORA_ADMIN_PASSWORD";
inline constexpr const char* kFirstAdministrator = www::kBuiltInAdministrator;

bool HasAdminPasswordOption(int argc, char** argv);
// Makes the databases a configured folder lacks first. False (with a message
// on standard error) when Users.dat is missing or cannot be written.
bool SetFirstAdministrator();

}  // namespace velmora
