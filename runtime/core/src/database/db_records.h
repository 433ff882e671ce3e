#pragma once
// Rows the history and user queries deliver.
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct CHistoryRow {
    std::string Name;
    std::string DataType;  // type name ("Float", ...)
    std::string Value;
    uint16_t Quality = 0;
    std::string TimeStamp;
};

struct CUserRecord {
    std::string UserName;
    std::string PassWord;
    std::string Purview;
    std::string Date;
    std::string Time;
};

using CUserList = std::vector<CUserRecord>;

}  // namespace velmora
