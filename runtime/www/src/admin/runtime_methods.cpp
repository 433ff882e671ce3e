// The administration methods over the running gateway: frames, tags,
// firmware, memory, clock and commands.
#include "admin/admin_bodies.h"
#include "admin/admin_texts.h"
#include "admin/frame_items.h"
#include "common/run_log.h"
#include "common/time_text.h"
#include "common/xml_document.h"
#include "host/host_admin.h"
#include "manager/run_time_shell.h"
#include "project/run_channel.h"
#include "project/run_tag.h"

namespace velmora::www {
namespace {

// The name GetFirmWareInfo reports in its Name attribute.
constexpr const char* kProductName = "Velmora";

// Shared body of GetAlarmList and GetSMSList, which differ in their element names and in the frame
// snapshot they pass. The id attribute is read from the operation's element and handed to
// AddFrameItems together with the frames.
std::string FrameList(const char* requestName, const char* idName, const char* responseName,
                      const char* resultName, const CFrameMonitor::Snapshot& frames, const CSoapRequest& request) {
    const int requested = IntAttribute(request.Operation(requestName), idName);
    CAdminReply reply(responseName);
    AddFrameItems(reply.Response().append_child(resultName), frames, requested);
    return reply.Text();
}

// Elements the document kit writes, collected below a wrapper element.
class CKitElements {
public:
    // Leaves the document standing inside the empty wrapper, so that what a writer adds through
    // Doc() becomes a child of Elements. The three calls depend on their order: text first, then
    // the find, then the step inside.
    CKitElements() {
        m_doc.SetText("<Elements/>");
        m_doc.FindElement("Elements");
        m_doc.IntoElement();
    }
    CXmlDocument& Doc() { return m_doc; }
    // The kit's document and the pugixml reply are separate trees, so the collected elements cross
    // over as text. Call it after the last writer is done: what is added to Doc() later does not
    // reach the parent.
    void AppendTo(pugi::xml_node parent) const { AppendElementsOf(parent, m_doc.GetText()); }

private:
    CXmlDocument m_doc;
};

}  // namespace

std::string GetAlarmList(CRunTimeManager& manager, const CSoapRequest& request) {
    return FrameList("GetAlarmList", "nAlarmID", "GetAlarmListResponse", "GetAlarmListResult",
                     manager.Frames().DriverFrames(), request);
}

std::string GetSMSList(CRunTimeManager& manager, const CSoapRequest& request) {
    return FrameList("GetSMSList", "nSMSID", "GetSMSListResponse", "GetSMSListResult",
                     manager.Frames().ServerFrames(), request);
}

// The reply lists the status tags of the devices first, in driver, channel and device order, and
// then the project's variables. All of them go into one kit document, which is copied into the
// reply in a single step at the end.
std::string GetVars(CRunTimeManager& manager, const CSoapRequest&) {
    CKitElements tags;
    CRunProjectTree& tree = manager.Tree();
    for (int d = 0; d < tree.DriverCount(); ++d) {
        const CRunDriver& driver = tree.Driver(d);
        for (int c = 0; c < driver.ChildCount(); ++c) {
            const CRunChannel& channel = driver.Channel(c);
            for (int v = 0; v < channel.ChildCount(); ++v) {
                // A device may have no status tag; it is then left out and gets no placeholder.
                if (const CRunTag* status = channel.Device(v).StatusTag()) status->SaveXml(tags.Doc());
            }
        }
    }
    const CRunDevice& variables = tree.Variables();
    for (int t = 0; t < variables.TagCount(); ++t) variables.Tag(t).SaveXml(tags.Doc());
    CAdminReply reply("GetVarsResponse");
    tags.AppendTo(reply.Response().append_child("GetVarsResult"));
    return reply.Text();
}

std::string GetFirmWareInfo(CRunTimeManager&, const CSoapRequest&) {
    CAdminReply reply("GetFirmWareInfoResponse");
    pugi::xml_node result = reply.Response().append_child("GetFirmWareInfoResult");
    AddAttribute(result, "Name", kProductName);
    // __DATE__ is fixed when this source file is compiled, so an incremental build that leaves
    // this file alone keeps the earlier date. The text has the form "Build: Mmm dd yyyy(Unicode)".
    AddAttribute(result, "Version", std::string("Build: ") + __DATE__ + "(Unicode)");
    return reply.Text();
}

std::string GetMemoryInfo(CRunTimeManager&, const CSoapRequest&) {
    // When the host gives no figures, a default MemoryStatus stands in, so the reply still carries
    // its three attributes.
    const MemoryStatus status = HostAdmin()->GetMemoryStatus().value_or(MemoryStatus{});
    CAdminReply reply("GetMemoryInfoResponse");
    pugi::xml_node result = reply.Response().append_child("GetMemoryInfoResult");
    // Whole 64-bit byte counts: hosts have more than 2 GiB.
    AddAttribute(result, "MemoryLoad", std::to_string(status.loadPercent));
    AddAttribute(result, "TotalPhys", std::to_string(status.totalBytes));
    AddAttribute(result, "UsedPhys", std::to_string(status.usedBytes));
    return reply.Text();
}

std::string GetSystemTime(CRunTimeManager& manager, const CSoapRequest&) {
    CAdminReply reply("GetSystemTimeResponse");
    pugi::xml_node result = reply.Response().append_child("GetSystemTimeResult");
    // The same setting name that SetSystemTime takes from its request, here read from the
    // manager's current settings.
    AddAttribute(result, "UpdateInterval", std::to_string(manager.Settings().UpdateInterval));
    AddAttribute(result, "DateTime", FormatRunLocalTime());
    return reply.Text();
}

std::string SetSystemTime(CRunTimeManager& manager, const CSoapRequest& request) {
    const pugi::xml_node element = request.Operation("SetSystemTime");
    const int interval = IntAttribute(element, "UpdateInterval");
    // Zero passes and only negative intervals are refused. A refusal leaves both the interval and
    // the clock alone, since both travel in the one call below. The client gets the same empty
    // reply either way, so the log is where a refusal shows.
    if (interval < 0) {
        LogRunEvent(kLogError, "The clock was not set: the update interval " + std::to_string(interval) +
                                   " is negative");
    } else {
        manager.SetSystemTimeText(interval, ClientTimeText(TextAttribute(element, "DateTime")));
    }
    return EmptyAdminReply("SetSystemTimeResponse");
}

std::string SetCommand(CRunTimeManager& manager, const CSoapRequest& request) {
    const pugi::xml_node element = request.Operation("SetCommand");
    const int action = IntAttribute(element, "nActionID");
    // Action 0 is a real command, which the serial settings post for a restart. A request without
    // a SetCommand element must therefore be stopped by the element test, not by its number.
    // Without a shell the command is dropped, and the reply is the same.
    if (element && action >= 0 && manager.Shell()) manager.Shell()->PostWebCommand(action);
    return EmptyAdminReply("SetCommandResponse");
}

std::string GetBrowseList(CRunTimeManager& manager, const CSoapRequest&) {
    CKitElements items;
    // The manager writes the history items straight into the wrapper, so their order in the reply
    // is the order in which it writes them.
    manager.WriteHistoryItems(items.Doc());
    CAdminReply reply("GetBrowseListResponse");
    items.AppendTo(reply.Response().append_child("GetBrowseListResult"));
    return reply.Text();
}

}  // namespace velmora::www
