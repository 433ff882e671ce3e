// History queries and deletes: fixed statements, every value a bound parameter.
#include <algorithm>

#include "admin/admin_bodies.h"
#include "admin/admin_texts.h"
#include "database/sqlite_access.h"

namespace velmora::www {
namespace {

constexpr const char* kQueryWithBounds =
    "SELECT * FROM TagList WHERE Name = ? AND OPCTimeStamp >= ? AND OPCTimeStamp <= ? LIMIT ?";
constexpr const char* kQueryWithoutBounds =
    "SELECT * FROM TagList WHERE Name = ? AND OPCTimeStamp > ? AND OPCTimeStamp < ? LIMIT ?";
constexpr const char* kDeleteBetween = "DELETE FROM TagList WHERE Name = ? AND OPCTimeStamp >= ? AND OPCTimeStamp <= ?";
constexpr const char* kDeleteAll = "DELETE FROM TagList WHERE Name = ?";

void AddHistoryRows(pugi::xml_node result, pugi::xml_node history) {
    const bool includeBounds = BoolAttribute(history, "IncludeBounds");
    const long long limit = IntAttribute(history, "NumValues") & 0xFFFF;
    std::vector<CHistoryRow> rows;
    ProcessDatabase().QueryHistory(includeBounds ? kQueryWithBounds : kQueryWithoutBounds,
                                   {TextAttribute(history, "ItemName"),
                                    ClientTimeText(TextAttribute(history, "StartTime")),
                                    ClientTimeText(TextAttribute(history, "EndTime")), limit},
                                   rows);
    for (const CHistoryRow& row : rows) {
        std::string stamp = row.TimeStamp;
        std::replace(stamp.begin(), stamp.end(), ' ', 'T');
        pugi::xml_node item = result.append_child("Items");
        AddAttribute(item, "ItemName", row.Name);
        AddAttribute(item, "DataType", row.DataType);
        AddAttribute(item, "Value", row.Value);
        AddAttribute(item, "Quality", std::to_string(row.Quality));
        AddAttribute(item, "TimeStamp", stamp);
    }
}

}  // namespace

std::string GetHistoryList(CRunTimeManager&, const CSoapRequest& request) {
    const pugi::xml_node query = request.Operation("GetHistoryList");
    if (!query.child("History")) return {};
    CAdminReply reply("GetHistoryListResponse");
    pugi::xml_node result = reply.Response().append_child("GetHistoryListResult");
    // The rows of every History element, in request order.
    for (pugi::xml_node history : query.children("History")) AddHistoryRows(result, history);
    return reply.Text();
}

std::string DeleteHistoryList(CRunTimeManager&, const CSoapRequest& request) {
    CAdminReply reply("DeleteHistoryListResponse");
    pugi::xml_node result = reply.Response().append_child("DeleteHistoryListResult");
    for (pugi::xml_node sql : request.Operation("DeleteHistoryList").children("SQL")) {
        const std::string name = TextAttribute(sql, "ItemName");
        const int done = ProcessDatabase().ExecHistorySql(
            kDeleteBetween,
            {name, ClientTimeText(TextAttribute(sql, "StartTime")), ClientTimeText(TextAttribute(sql, "EndTime"))});
        if (done == 1) AddTextElement(result, "Items", name);
    }
    return reply.Text();
}

std::string DeleteAllHistory(CRunTimeManager&, const CSoapRequest& request) {
    const std::string name = TextAttribute(request.Operation("DeleteAllHistory"), "ItemName");
    CAdminReply reply("DeleteAllHistoryResponse");
    pugi::xml_node result = reply.Response().append_child("DeleteAllHistoryResult");
    if (ProcessDatabase().ExecHistorySql(kDeleteAll, {name}) == 1) AddTextElement(result, "Items", name);
    return reply.Text();
}

}  // namespace velmora::www
