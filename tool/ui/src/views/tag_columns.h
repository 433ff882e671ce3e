#pragma once
// The tag view's columns: what each cell shows and how each column sorts.
#include <string>
#include <vector>

namespace velmora::tool {

class CTagItem;

enum TagColumn : int {
    kColName = 0,
    kColRegisterType,
    kColAddress,
    kColDataType,
    kColValue,
    kColQuality,
    kColTimestamp,
    kColModbusType,
    kColModbusAddress,
    kColUpdateCount,
    kColDescription,
    kTagColumnCount
};

// The text of a cell in the current language.
std::string TagCellText(const CTagItem& tag, int column);

// Sorts the tags by a column: text columns ascending, number columns larger
// first, register addresses as numbers when they are numbers (larger first,
// before the other addresses, which go by text); order 1 reverses. Each tag's
// key is taken once, so the order is consistent even while live values change;
// equal keys keep their order. A column outside the table leaves the list.
void SortTags(std::vector<CTagItem*>& tags, int column, int order);

}  // namespace velmora::tool
