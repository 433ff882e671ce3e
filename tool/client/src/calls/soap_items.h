#pragma once
// Pieces that several SOAP messages share. Texts are UTF-8; a field missing
// from a reply keeps its default.
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {
class CXmlDocument;
}

namespace velmora::client {

// The tool's own quality numbers.
enum ToolQuality : uint16_t { kQualityBad = 0, kQualityUncertain = 9, kQualityGood = 14 };

// "good" gives 14, "uncertain" 9, in any letter case; anything else 0.
uint16_t QualityFromText(std::string_view text);
// 9 "uncertain", 14 "good", any other "bad".
const char* QualityText(uint16_t quality);

struct CSoapRequestOptions {
    bool returnErrorText = false;
    bool returnDiagnosticInfo = false;
    bool returnItemTime = false;
    bool returnItemPath = false;
    bool returnItemName = false;
    std::string requestDeadline;
    std::string clientRequestHandle;
    std::string localeId;

    // Adds the Options element as the current element's next child.
    void Write(CXmlDocument& doc) const;
};

struct CReadRequestItem {
    std::string itemPath;
    std::string reqType;
    std::string itemName;
    std::string clientItemHandle;
    int maxAge = 0;
};

struct CReadRequestItemList {
    std::vector<CReadRequestItem> items;
    int maxAge = 0;
    std::string reqType;
    std::string itemPath;
};

// An item of a Write request, and of Read and Write replies.
struct CItemValue {
    std::string itemPath;
    std::string itemName;
    std::string clientItemHandle;
    std::string valueTypeQualifier;
    std::string timestamp;
    std::string resultId;
    std::string value;
    std::string valueType;
    uint16_t quality = kQualityBad;
};

enum ServerState : int { kServerRunning = 0, kServerOther = 1, kServerNoConfig = 2 };

// The header of Read and Write replies.
struct CSoapReplyBase {
    CSoapReplyBase();
    std::string rcvTime;
    std::string replyTime;
    std::string clientRequestHandle;
    std::string revisedLocaleId = "en-us";
    int serverState = kServerRunning;
};

// An item of GetAlarmList and GetSMSList replies.
struct CAlarmRecord {
    std::string source;
    std::string message;
    std::string activeTime;
    std::string actorId;
    int severity = 0;
};

struct CNetWorkParameterItem {
    std::string name;
    std::string ip;
    std::string mask;
    std::string gateway;
};

// The leading decimal number of an attribute text as atoi reads it, held to int.
int IntegerText(std::string_view text);

}  // namespace velmora::client
