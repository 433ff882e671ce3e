/*
 * Registers one handler per row of a table that pairs a method name with the body that answers it,
 * who may call it, how it is locked and what follows the reply. A request passes the access check,
 * then for history methods the readiness check, and is parsed before the lock is taken. The body
 * builds the reply text, under the lock unless the method uses only the database, and sending
 * comes after the release.
 */
#include "admin/admin_methods.h"

#include <mutex>
#include <utility>

#include "admin/admin_access.h"
#include "admin/admin_bodies.h"
#include "database/sqlite_access.h"
#include "manager/run_time_shell.h"
#include "web/soap_reply.h"

namespace velmora::www {
namespace {

// Web handlers run in parallel; administration methods share the project file,
// the clock and the pending settings, so they run one at a time. The history
// methods touch only the database, which has a lock of its own: a long history
// read holds up no other method.
std::mutex g_adminMethodLock;

enum class Access { kAnyClient, kAdminClient };
enum class AfterReply { kNothing, kQuit };
enum class Locking { kOneAtATime, kDatabaseOnly };

struct Binding {
    const char* name;
    AdminBody body;
    Access access;
    AfterReply after;
    // Rows that name no locking run one at a time, so a new method shares the lock unless its row
    // says otherwise.
    Locking locking = Locking::kOneAtATime;
    AdminTextBody textBody = nullptr;  // in place of body
};

constexpr Access kAny = Access::kAnyClient;
constexpr Access kAdmin = Access::kAdminClient;
constexpr AfterReply kStay = AfterReply::kNothing;
constexpr Locking kDatabaseOnly = Locking::kDatabaseOnly;

const Binding kBindings[] = {
    {"GetConfig", &GetConfig, kAny, kStay},
    {"SetParameter", &SetParameter, kAdmin, kStay},
    {"GetParameter", nullptr, kAny, kStay, Locking::kOneAtATime, &GetParameter},
    {"GetMessages", &GetAlarmList, kAny, kStay},
    {"GetAlarmList", &GetAlarmList, kAny, kStay},
    {"GetSMSList", &GetSMSList, kAny, kStay},
    {"GetVars", &GetVars, kAny, kStay},
    {"GetFirmWareInfo", &GetFirmWareInfo, kAny, kStay},
    {"GetMemoryInfo", &GetMemoryInfo, kAny, kStay},
    {"GetSerialPortParameter", &GetSerialPortParameter, kAny, kStay},
    {"SetSerialPortParameter", &SetSerialPortParameter, kAdmin, AfterReply::kQuit},
    {"GetNetWorkParameter", &GetNetWorkParameter, kAny, kStay},
    {"SetNetWorkParameter", &SetNetWorkParameter, kAdmin, kStay},
    {"GetSystemTime", &GetSystemTime, kAny, kStay},
    {"SetSystemTime", &SetSystemTime, kAdmin, kStay},
    {"GetConfigFile", &GetConfigFile, kAny, kStay},
    {"SetCommand", &SetCommand, kAdmin, kStay},
    {"GetBrowseList", &GetBrowseList, kAny, kStay},
    {"GetHistoryList", &GetHistoryList, kAny, kStay, kDatabaseOnly},
    {"DeleteHistoryList", &DeleteHistoryList, kAdmin, kStay, kDatabaseOnly},
    {"DeleteAllHistory", &DeleteAllHistory, kAdmin, kStay, kDatabaseOnly},
};

}  // namespace

void DefineAdminMethods(CFormTable& forms, CRunTimeManager& manager) {
    for (const Binding& binding : kBindings) {
        // The row is copied into the handler, while the manager is only referenced and must
        // outlive the handlers in the form table.
        forms.Define(binding.name, [&manager, binding](CWebRequest& request, const std::string&,
                                                       const std::string& text) {
            if (binding.access == Access::kAdminClient && !IsAdminClient(request.RemoteAddress())) {
                SendSoapFault(request, AdminRefusalText());
                return;
            }
            if (binding.locking == Locking::kDatabaseOnly && !ProcessDatabase().HistoryReady()) {
                request.SendKitReply(503, "text/plain", "The history index is being built; try again later",
                                     "Retry-After: 5\r\n");
                return;
            }
            CSoapRequest soapRequest;
            // A text body gets the raw request instead, so parsing is skipped for it.
            if (!binding.textBody) soapRequest.Load(text, false);  // an unreadable request reads as empty
            // Database-only methods leave the lock unowned; unlocking it without the check below
            // would throw.
            std::unique_lock lock(g_adminMethodLock, std::defer_lock);
            if (binding.locking == Locking::kOneAtATime) lock.lock();
            std::string reply =
                binding.textBody ? binding.textBody(manager, text) : binding.body(manager, soapRequest);
            // Released before sending, so a slow client does not hold up the other methods.
            if (lock.owns_lock()) lock.unlock();
            SendSoapReply(request, 200, std::move(reply));
            // Posted only after the reply has been passed on for sending, so that the quit does
            // not come ahead of the client's answer; a manager without a shell skips it.
            if (binding.after == AfterReply::kQuit && manager.Shell()) manager.Shell()->PostWebCommand(0);
        }, binding.access == Access::kAdminClient ? kGatewayChange : kGatewayReading);
    }
}

}  // namespace velmora::www
