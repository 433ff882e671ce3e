// History queries and deletes: fixed statements, every value a bound parameter.
#include <algorithm>
#include <chrono>

#include "admin/admin_bodies.h"
#include "admin/admin_texts.h"
#include "common/profile_store.h"
#include "database/sqlite_access.h"
#include "web/web_server_thread.h"
#include "xmlda/xml_text_writer.h"

namespace velmora::www {
namespace {

constexpr const char* kQueryWithBounds =
    "SELECT * FROM TagList WHERE Name = ? AND OPCTimeStamp >= ? AND OPCTimeStamp <= ? LIMIT ?";
constexpr const char* kQueryWithoutBounds =
    "SELECT * FROM TagList WHERE Name = ? AND OPCTimeStamp > ? AND OPCTimeStamp < ? LIMIT ?";
// The rows a delete selects.
constexpr const char* kDeleteBetween = "Name = ? AND OPCTimeStamp >= ? AND OPCTimeStamp <= ?";
constexpr const char* kDeleteAll = "Name = ?";

// A reply holds at most this many rows in all; past it the reply ends there
// and its result element says so.
constexpr const char* kMaxHistoryRowsSetting = "MaxHistoryRows";
constexpr uint32_t kDefaultMaxHistoryRows = 100000;
// A reply's queries stop after this many milliseconds; the reply ends with the
// rows found so far and says so, as at the row cap. Deletes still running by
// then go on after the reply until they are done.
constexpr const char* kHistoryTimeoutSetting = "HistoryTimeout";
constexpr uint32_t kDefaultHistoryTimeoutMs = 10000;
constexpr uint32_t kLeastHistoryTimeoutMs = 100;
constexpr std::string_view kResultName = "GetHistoryListResult";

// When a history method's waits and statements stop: the lock of the history
// database included, so a request never waits behind another without bound.
CSqliteAccess::Deadline HistoryDeadline() {
    const uint32_t limitMs = std::max(kLeastHistoryTimeoutMs, ReadRunTimeDword(kWebServerSection, kHistoryTimeoutSetting,
                                                                               kDefaultHistoryTimeoutMs));
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
}

// At most `limit` rows of one History element; false when the deadline cut them short.
bool QueryRows(pugi::xml_node history, long long limit, CSqliteAccess::Deadline deadline,
               std::vector<CHistoryRow>& rows) {
    const bool includeBounds = BoolAttribute(history, "IncludeBounds");
    return ProcessDatabase().QueryHistory(includeBounds ? kQueryWithBounds : kQueryWithoutBounds,
                                          {TextAttribute(history, "ItemName"),
                                           ClientTimeText(TextAttribute(history, "StartTime")),
                                           ClientTimeText(TextAttribute(history, "EndTime")), limit},
                                          rows, deadline);
}

void WriteRow(CXmlTextWriter& out, const CHistoryRow& row) {
    std::string stamp = row.TimeStamp;
    std::replace(stamp.begin(), stamp.end(), ' ', 'T');
    out.Open("Items");
    out.Attribute("ItemName", row.Name);
    out.Attribute("DataType", row.DataType);
    out.Attribute("Value", row.Value);
    out.PlainAttribute("Quality", std::to_string(row.Quality));
    out.Attribute("TimeStamp", stamp);
    out.Close();
}

// Writes the rows of every History element in request order, at most `room`
// in all and until the deadline; true when rows were left out.
bool WriteRows(CXmlTextWriter& out, pugi::xml_node query, long long room, CSqliteAccess::Deadline deadline) {
    for (pugi::xml_node history : query.children("History")) {
        const long long wanted = IntAttribute(history, "NumValues") & 0xFFFF;
        if (wanted == 0) continue;
        if (std::chrono::steady_clock::now() >= deadline) return true;
        // One row more than there is room for tells whether the cap cut the list.
        std::vector<CHistoryRow> rows;
        const bool complete = QueryRows(history, std::min(wanted, room + 1), deadline, rows);
        const std::size_t fit = std::min<std::size_t>(rows.size(), static_cast<std::size_t>(room));
        for (std::size_t i = 0; i < fit; ++i) WriteRow(out, rows[i]);
        if (rows.size() > fit || !complete) return true;
        room -= static_cast<long long>(fit);
    }
    return false;
}

}  // namespace

std::string GetHistoryList(CRunTimeManager&, const CSoapRequest& request) {
    const pugi::xml_node query = request.Operation("GetHistoryList");
    if (!query.child("History")) return {};
    // The envelope around an empty result; the rows are written in its place,
    // straight as text: a large reply costs no document tree beside it.
    CAdminReply reply("GetHistoryListResponse");
    reply.Response().append_child(std::string(kResultName).c_str());
    const std::string envelope = reply.Text();
    const std::size_t result = envelope.find("<" + std::string(kResultName) + "/>");
    std::string text = envelope.substr(0, result);
    const std::size_t attributesAt = text.size() + 1 + kResultName.size();
    const auto deadline = HistoryDeadline();
    bool truncated = false;
    {
        CXmlTextWriter out(text);
        out.Open(kResultName);
        truncated = WriteRows(out, query, ReadRunTimeDword(kWebServerSection, kMaxHistoryRowsSetting,
                                                           kDefaultMaxHistoryRows),
                              deadline);
        // Here rather than at the writer's end, so that the closing tag's room is charged.
        out.CloseAll();
    }
    if (truncated) text.insert(attributesAt, " Truncated=\"true\"");
    text += envelope.substr(result + kResultName.size() + 3);
    return text;
}

std::string DeleteHistoryList(CRunTimeManager&, const CSoapRequest& request) {
    CAdminReply reply("DeleteHistoryListResponse");
    pugi::xml_node result = reply.Response().append_child("DeleteHistoryListResult");
    const auto deadline = HistoryDeadline();
    for (pugi::xml_node sql : request.Operation("DeleteHistoryList").children("SQL")) {
        const std::string name = TextAttribute(sql, "ItemName");
        const auto outcome = ProcessDatabase().DeleteHistory(
            kDeleteBetween,
            {name, ClientTimeText(TextAttribute(sql, "StartTime")), ClientTimeText(TextAttribute(sql, "EndTime"))},
            deadline);
        if (outcome != CSqliteAccess::DeleteOutcome::kFailed) AddTextElement(result, "Items", name);
    }
    return reply.Text();
}

std::string DeleteAllHistory(CRunTimeManager&, const CSoapRequest& request) {
    const std::string name = TextAttribute(request.Operation("DeleteAllHistory"), "ItemName");
    CAdminReply reply("DeleteAllHistoryResponse");
    pugi::xml_node result = reply.Response().append_child("DeleteAllHistoryResult");
    if (ProcessDatabase().DeleteHistory(kDeleteAll, {name}, HistoryDeadline()) != CSqliteAccess::DeleteOutcome::kFailed) {
        AddTextElement(result, "Items", name);
    }
    return reply.Text();
}

}  // namespace velmora::www
