#include "users/user_methods.h"

#include "web/soap_reply.h"
#include "xmlda/soap_request.h"
#include "xmlda/soap_writer.h"

namespace velmora::www {
namespace {

// The element of one user with its five fields in order; the password is never sent.
struct UserElementNames {
    const char* element;
    const char* fields[5];  // name, password, purview, date, time
};

constexpr UserElementNames kGetUserNames = {"GetUserResult", {"UserName", "PassWord", "Purview", "Date", "Time"}};
constexpr UserElementNames kUserIdNames = {"USERID", {"USERNAME", "PASSWORD", "PURVIEW", "LOGINDATE", "LOGINTIME"}};

void WriteUser(pugi::xml_node parent, const UserElementNames& names, const CUserRecord& user) {
    pugi::xml_node element = parent.append_child(names.element);
    const std::string* values[] = {&user.UserName, nullptr, &user.Purview, &user.Date, &user.Time};
    for (int i = 0; i < 5; ++i) AddTextElement(element, names.fields[i], values[i] ? *values[i] : std::string());
}

// Reads the request's top-level element and its User child; false (after a
// fault reply) when the text is not a readable request.
bool ReadUserElement(CWebRequest& request, const std::string& text, const char* method, CSoapRequest& holder,
                     pugi::xml_node& user) {
    const SoapReadError error = holder.Load(text, false);
    if (error != SoapReadError::kNone) {
        SendSoapFault(request, SoapClientFaultText(SoapReadErrorText(error)));
        return false;
    }
    user = holder.TopLevel(method).child("User");
    return true;
}

UserFields FieldsOf(pugi::xml_node user) {
    return {TextAttribute(user, "Name"), TextAttribute(user, "Password"), TextAttribute(user, "Purview")};
}

void GetUser(CWebLogin& login, CWebRequest& request, const std::string& text) {
    CSoapRequest holder;
    pugi::xml_node user;
    if (!ReadUserElement(request, text, "GetUser", holder, user)) return;
    if (!login.Users().Available()) {
        SendSoapReply(request, 200, "");
        return;
    }
    const LoginAnswer answer =
        login.LogIn(TextAttribute(user, "Name"), TextAttribute(user, "Password"), request.RemoteAddress());
    // A check that found no turn says so, never that the password was wrong.
    if (answer.busy) {
        request.SendKitReply(503, "text/plain", "Too many logins at once; try again", "Retry-After: 1\r\n");
        return;
    }
    // A failed login answers an empty body, whether the name or the password was wrong.
    CSoapReplyWriter writer(kSoap12Namespace);
    const std::optional<CUserRecord>& record = answer.user;
    if (record && login.StartSession(request, record->UserName)) WriteUser(writer.Body(), kGetUserNames, *record);
    SendSoapReply(request, 200, writer.Text());
}

void GetUserList(CWebLogin& login, CWebRequest& request) {
    if (!login.CurrentUser(request)) {
        SendSoapFault(request, SoapClientFaultText("The user list needs a login."));
        return;
    }
    if (!login.Users().Available()) {
        SendSoapReply(request, 200, "");
        return;
    }
    CSoapReplyWriter writer(kSoap12Namespace);
    pugi::xml_node response = writer.Body().append_child("GetUserDataResponse");
    for (const CUserRecord& user : login.Users().List()) WriteUser(response, kUserIdNames, user);
    SendSoapReply(request, 200, writer.Text());
}

enum class Change { kAdd, kUpdate, kDelete };

struct ChangeMethod {
    const char* name;
    const char* response;
    const char* result;
    Change change;
};

const ChangeMethod kChangeMethods[] = {
    {"AddUser", "AdduserResponse", "AdduserResult", Change::kAdd},
    {"UpdateUser", "UpdateUserResponse", "UpdateUserResult", Change::kUpdate},
    {"DeleteUser", "DeleteUserResponse", "DeleteUserResult", Change::kDelete},
};

// A new password or the loss of the administrator's rights ends the user's
// other sessions.
bool ChangeUserFields(CWebLogin& login, const CWebRequest& request, const UserFields& fields) {
    const std::optional<CUserRecord> before = login.Users().Find(fields.name);
    if (!login.Users().Change(fields)) return false;
    const bool lostRights = before && CUserStore::IsAdministrator(*before) && fields.purview != kPurviewAdministrator;
    if (!fields.password.empty() || lostRights) login.EndOtherSessionsOf(fields.name, request);
    return true;
}

// Only an administrator changes users, and never the built-in administrator.
bool RunChange(CWebLogin& login, const CWebRequest& request, Change change, const UserFields& fields) {
    const std::optional<CUserRecord> author = login.CurrentUser(request);
    if (!author || !CUserStore::IsAdministrator(*author)) return false;
    if (change != Change::kAdd && fields.name == kBuiltInAdministrator) return false;
    switch (change) {
    case Change::kAdd: return login.Users().Add(fields);
    case Change::kUpdate: return ChangeUserFields(login, request, fields);
    case Change::kDelete:
        if (!login.Users().Remove(fields.name)) return false;
        login.EndSessionsOf(fields.name);
        return true;
    }
    return false;
}

void ChangeUser(CWebLogin& login, CWebRequest& request, const std::string& text, const ChangeMethod& method) {
    CSoapRequest holder;
    pugi::xml_node user;
    if (!ReadUserElement(request, text, method.name, holder, user)) return;
    const bool done = RunChange(login, request, method.change, FieldsOf(user));
    CSoapReplyWriter writer(kSoap12Namespace);
    pugi::xml_node result = writer.Body().append_child(method.response).append_child(method.result);
    AddAttribute(result, "Execute", done ? "1" : "0");
    SendSoapReply(request, 200, writer.Text());
}

}  // namespace

void DefineUserMethods(CFormTable& forms, CWebLogin& login) {
    // A login writes the user's login time (and a password hash of a newer form).
    forms.Define("GetUser", [&login](CWebRequest& request, const std::string&, const std::string& text) {
        GetUser(login, request, text);
    }, kGatewayChange);
    forms.Define("GetUserList",
                 [&login](CWebRequest& request, const std::string&, const std::string&) { GetUserList(login, request); },
                 FormRules{.serverHostOnly = true, .sameSiteReferer = true});
    for (const ChangeMethod& method : kChangeMethods) {
        forms.Define(method.name, [&login, &method](CWebRequest& request, const std::string&, const std::string& text) {
            ChangeUser(login, request, text, method);
        }, kGatewayChange);
    }
}

}  // namespace velmora::www
