#pragma once
// Values that cross the database layer: bound parameters in, column values out.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace velmora {

// A statement parameter; every value from outside reaches SQL only as one of these.
using SqlParam = std::variant<std::nullptr_t, long long, double, std::string>;
using SqlParams = std::vector<SqlParam>;

// A column as GetColumn answers it.
// No current row, or a column out of range.
struct DbNoValue {
    bool operator==(const DbNoValue&) const = default;
};
// The column holds NULL.
struct DbEmptyValue {
    bool operator==(const DbEmptyValue&) const = default;
};
using DbValue = std::variant<DbNoValue, DbEmptyValue, int32_t, double, std::string>;

}  // namespace velmora
