// History queries and deletes of the real runtime on a keyed DataLog.db.
#include "admin_runtime.h"

namespace velmora::testing {
namespace {

// The name goes in unescaped, which works for the apostrophes below because the attribute is in
// double quotes. Leaving the bounds out is spelled "1" instead of "False": the case with excluded
// bounds expects that text not to count as true.
std::string History(const std::string& name, const std::string& start, const std::string& end, int count,
                    bool includeBounds) {
    return "<History ItemName=\"" + name + "\" StartTime=\"" + start + "\" EndTime=\"" + end + "\" NumValues=\"" +
           std::to_string(count) + "\" IncludeBounds=\"" + (includeBounds ? "True" : "1") + "\"/>";
}

// Replies are compared as whole text, so a query that finds no rows must give the self-closed
// result element; an open and close pair with nothing between them would not match.
std::string HistoryReply(const std::string& items) {
    const std::string result = items.empty() ? "<GetHistoryListResult/>"
                                             : "<GetHistoryListResult>" + items + "</GetHistoryListResult>";
    return AdminReplyText("<GetHistoryListResponse>" + result + "</GetHistoryListResponse>");
}

// The order of the attributes is part of the comparison. The value is passed as text, so "40.5"
// must come back with exactly those digits.
std::string Row(const std::string& name, const std::string& type, const std::string& value, int quality,
                const std::string& stamp) {
    return "<Items ItemName=\"" + name + "\" DataType=\"" + type + "\" Value=\"" + value + "\" Quality=\"" +
           std::to_string(quality) + "\" TimeStamp=\"" + stamp + "\"/>";
}

TEST_F(AdminRunTimeTest, GetHistoryListAnswersTheRowsOfEveryHistoryElement) {
    // Counter has three rows one second apart, so a span from 10:00:00 to 10:00:02 touches the
    // first and last rows exactly and has one row strictly inside.
    const std::string counter1 = Row("Counter", "Word", "1", 192, "2024-01-01T10:00:00");
    const std::string counter2 = Row("Counter", "Word", "2", 192, "2024-01-01T10:00:01");
    const std::string counter3 = Row("Counter", "Word", "3", 192, "2024-01-01T10:00:02");
    const std::string tank = Row("Tank1", "Float", "40.5", 0, "2024-01-01T11:00:00");
    struct Case {
        std::string histories;
        std::string items;
    };
    // The expected items follow the order of the History elements, not one order by time over all
    // tags. The first case also mixes two time forms, one with T and Z and one with a space, while
    // the stamps in the replies carry no Z.
    const Case cases[] = {
        {History("Counter", "2024-01-01T10:00:00Z", "2024-01-01T10:00:02Z", 100, true) +
             History("Tank1", "2024-01-01 00:00:00", "2024-01-02 00:00:00", 100, true),
         counter1 + counter2 + counter3 + tank},
        // Bounds excluded: the rows stamped exactly at either end are left out.
        {History("Counter", "2024-01-01T10:00:00Z", "2024-01-01T10:00:02Z", 100, false), counter2},
        // The count uses its low 16 bits: 65538 is 2.
        {History("Counter", "2024-01-01", "2024-01-02", 65538, true), counter1 + counter2},
        // Names and times are values, never statement text.
        {History("Counter' OR '1'='1", "2000", "2100", 100, true), ""},
        {History("Counter", "2100' OR '1'='1", "2100", 100, true), ""},
    };
    // The queries change nothing, so all cases share one runtime and may run in any order. An
    // extra row or an added attribute fails the comparison as well as a lost row does.
    for (const Case& c : cases) {
        EXPECT_EQ(Admin("GetHistoryList", Enveloped("<GetHistoryList>" + c.histories + "</GetHistoryList>")).body,
                  HistoryReply(c.items))
            << c.histories;
    }
    // A list without a History element is answered with an empty body and a head for length 0.
    // That differs from a query that matches no rows, which still gets the full reply with an
    // empty result.
    const HttpReply none = Admin("GetHistoryList", Enveloped("<GetHistoryList/>"));
    EXPECT_EQ(none.body, "");
    EXPECT_EQ(none.head, SoapHead(0));
}

TEST_F(AdminRunTimeTest, DeletesAnswerTheNamesWhoseDeletionRan) {
    // Both ends of the span are deleted: the rows at 10:00:00 and 10:00:01 go and the one at
    // 10:00:02 stays. NoSuch is listed in the answer although it has no rows, so a listed name
    // does not mean that rows were removed.
    const std::string list = Admin("DeleteHistoryList",
                                   Enveloped("<DeleteHistoryList><SQL ItemName=\"Counter\" StartTime=\"2024-01-01T10:00:00Z\" "
                                             "EndTime=\"2024-01-01T10:00:01Z\"/><SQL ItemName=\"NoSuch\" StartTime=\"2000\" "
                                             "EndTime=\"2100\"/></DeleteHistoryList>"))
                                 .body;
    EXPECT_EQ(list, AdminReplyText("<DeleteHistoryListResponse><DeleteHistoryListResult><Items>Counter</Items>"
                                   "<Items>NoSuch</Items></DeleteHistoryListResult></DeleteHistoryListResponse>"));
    // The table is read from the file itself, as the reply cannot show what was left. The ORDER BY
    // fixes the order of the lines that the text comparison depends on.
    EXPECT_EQ(HistorySql("SELECT Name, Value FROM TagList ORDER BY OPCTimeStamp;"), "Counter|3\nTank1|40.5\n");

    // Were this name pasted into the statement, its condition would hold for all rows and the
    // count below would be 0 instead of 2. The request writes the apostrophes as entities; the
    // reply is expected to hold them plain.
    const std::string injected = "x' OR '1'='1";
    EXPECT_EQ(Admin("DeleteAllHistory", Enveloped("<DeleteAllHistory ItemName=\"x&apos; OR &apos;1&apos;=&apos;1\"/>")).body,
              AdminReplyText("<DeleteAllHistoryResponse><DeleteAllHistoryResult><Items>" + injected +
                             "</Items></DeleteAllHistoryResult></DeleteAllHistoryResponse>"));
    EXPECT_EQ(HistorySql("SELECT count(*) FROM TagList;"), "2\n");

    // The steps build on each other: the two rows left are Counter 3 and Tank1, so deleting Tank1
    // must leave exactly one line.
    EXPECT_EQ(Admin("DeleteAllHistory", Enveloped("<DeleteAllHistory ItemName=\"Tank1\"/>")).body,
              AdminReplyText("<DeleteAllHistoryResponse><DeleteAllHistoryResult><Items>Tank1</Items>"
                             "</DeleteAllHistoryResult></DeleteAllHistoryResponse>"));
    EXPECT_EQ(HistorySql("SELECT Name FROM TagList;"), "Counter\n");
}

}  // namespace
}  // namespace velmora::testing
