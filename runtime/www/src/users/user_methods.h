#pragma once
// The web methods of the users: GetUser (login), GetUserList, AddUser,
// UpdateUser and DeleteUser.
#include "users/web_login.h"
#include "web/form_table.h"

namespace velmora::www {

// Request of the changing methods, not enveloped: "<AddUser><User Name=...
// Password=... Purview=.../></AddUser>" (UpdateUser alike, an empty Password
// keeps the password; DeleteUser reads Name only).
void DefineUserMethods(CFormTable& forms, CWebLogin& login);

}  // namespace velmora::www
