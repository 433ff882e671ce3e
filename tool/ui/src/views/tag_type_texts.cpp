/*
 * Asks the tag for the name of its type and runs it through the tool language's Translate, so
 * callers get display text.
 */
#include "views/tag_type_texts.h"

#include "app/ui_strings.h"
#include "tag/tag_item.h"

namespace velmora::tool {

std::string ShownDataType(const CTagItem& tag) {
    std::string name;
    tag.GetDataTypeName(name);
    return ToolLanguage().Translate(name);
}

std::string ShownModbusType(const CTagItem& tag) {
    std::string name;
    tag.GetModbusTypeName(name);
    return ToolLanguage().Translate(name);
}

}  // namespace velmora::tool
