#pragma once
// The project's scripts, in list order; the list owns them.
#include <cstddef>
#include <memory>
#include <vector>

#include "script/script_item.h"

namespace velmora::tool {

class CScriptList {
public:
    // Appends a non-null item; true when appended.
    bool AddItem(std::unique_ptr<CScriptItem> item);
    // Takes the item off the list and deletes it; false when it is not there.
    bool RemoveAndDelete(const CScriptItem* item);
    void RemoveAll() { m_items.clear(); }

    // Reads the JSs element searched forward at the current level; new items
    // follow the existing ones. False when there is no JSs.
    bool LoadXml(CXmlDocument& doc);
    // Adds JSs after the current element with one script per item; always true.
    bool SaveXml(CXmlDocument& doc);

    std::size_t GetCount() const { return m_items.size(); }
    CScriptItem* GetAt(std::size_t index) const { return m_items.at(index).get(); }

private:
    std::vector<std::unique_ptr<CScriptItem>> m_items;
};

}  // namespace velmora::tool
