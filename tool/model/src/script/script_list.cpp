/*
 * Moves the project's scripts between the XML document and the list that owns them. LoadXml and
 * SaveXml handle the surrounding JSs element and leave each script element to its item. All of
 * these methods share the document's current position, so each IntoElement must be matched by an
 * OutOfElement before returning.
 */
#include "script/script_list.h"

#include <algorithm>

#include "common/xml_attributes.h"
#include "common/xml_document.h"
#include "text/trim_text.h"

namespace velmora::tool {
void CScriptItem::ReadXml(CXmlDocument& doc) {
    JSName = doc.GetAttribute("JSName");
    Description = doc.GetAttribute("Description");
    Interval = ReadIntAttribute(doc, "Interval");
    ExecuteType = ReadIntAttribute(doc, "ExecuteType");
    TagName = doc.GetAttribute("TagName");
    AtTime = doc.GetAttribute("AtTime");
    doc.IntoElement();
    // Without a js child, Script keeps the text it had; the attributes above are overwritten in
    // any case.
    if (doc.FindElement("js")) Script = doc.GetData();
    doc.OutOfElement();
}

void CScriptItem::WriteXml(CXmlDocument& doc) {
    doc.AddElement("script");
    doc.SetAttribute("JSName", JSName);
    doc.SetAttribute("Description", Description);
    doc.SetAttribute("Interval", Interval);
    doc.SetAttribute("ExecuteType", ExecuteType);
    doc.SetAttribute("TagName", TagName);
    doc.SetAttribute("AtTime", AtTime);
    doc.IntoElement();
    // The trimmed text is stored back, so saving changes the item and the method cannot be const.
    Script = TrimChars(Script, " ");  // spaces only: a leading line break stays
    doc.AddElement("js", Script);
    doc.OutOfElement();
}

bool CScriptList::AddItem(std::unique_ptr<CScriptItem> item) {
    if (!item) return false;
    m_items.push_back(std::move(item));
    return true;
}

bool CScriptList::RemoveAndDelete(const CScriptItem* item) {
    // Compares addresses, not names, so of two scripts with equal names just the given one goes.
    // The caller's pointer dangles after the erase.
    const auto found = std::ranges::find_if(m_items, [&](const auto& held) { return held.get() == item; });
    if (found == m_items.end()) return false;
    m_items.erase(found);
    return true;
}

bool CScriptList::LoadXml(CXmlDocument& doc) {
    if (!doc.FindElement("JSs")) return false;
    doc.IntoElement();
    // The loop relies on ReadXml coming back to the level of the script elements; otherwise the
    // next search would run inside the script just read.
    while (doc.FindElement("script")) {
        auto item = std::make_unique<CScriptItem>();
        item->ReadXml(doc);
        m_items.push_back(std::move(item));
    }
    doc.OutOfElement();
    return true;
}

bool CScriptList::SaveXml(CXmlDocument& doc) {
    doc.AddElement("JSs");
    doc.IntoElement();
    for (const auto& item : m_items) item->WriteXml(doc);
    doc.OutOfElement();
    return true;
}

}  // namespace velmora::tool
