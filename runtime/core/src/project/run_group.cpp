/*
 * Owns an ordered list of tags and fills it from the project XML, for groups and, through
 * inheritance, for devices. Each tag is loaded and then registered in the unit of the device that
 * GetDevice() finds, so the device must hold its unit before its tags or groups are loaded.
 * Searches and listings walk the own tags only; a device adds those of its groups itself.
 */
#include "project/run_group.h"

#include "common/xml_document.h"
#include "project/run_device.h"
#include "project/run_tag.h"
#include "project/type_names.h"

namespace velmora {

CRunGroup::CRunGroup(CRunContext& context, CRunNode* parent) : CRunNode(context, parent) {}

CRunGroup::~CRunGroup() { DestroyTags(); }

// The unchecked cast relies on a plain group being created below a device; CRunDevice overrides
// this because its own parent is a channel or null.
CRunDevice* CRunGroup::GetDevice() { return static_cast<CRunDevice*>(GetParent()); }

bool CRunGroup::LoadXml(CXmlDocument& doc) {
    m_name = doc.GetAttribute("Name");
    doc.IntoElement();
    LoadTags(doc);
    doc.OutOfElement();
    return true;
}

void CRunGroup::LoadTags(CXmlDocument& doc) {
    if (!doc.FindElement("Tags")) return;
    doc.IntoElement();
    while (doc.FindElement("Tag")) {
        auto tag = std::make_unique<CRunTag>(Context(), *this);
        tag->LoadXml(doc);
        // Comes after LoadXml, so the tag already has its attributes when it registers.
        tag->RegisterHandle(GetDevice()->Unit());
        m_tags.push_back(std::move(tag));
    }
    doc.OutOfElement();
}

void CRunGroup::WriteHistoryItems(CXmlDocument& doc) const {
    const std::string prefix = GetFullName();
    for (const auto& tag : m_tags) {
        if (tag->SaveToHistory() <= 0) continue;
        std::string typeName;
        GetDataTypeName(tag->DataType(), typeName);
        doc.AddElement("Items");
        // The prefix already ends in a dot, giving names such as
        // "Driver.Channel.Device.Group.Tag".
        doc.SetAttribute("ItemName", prefix + tag->Name());
        doc.SetAttribute("DataType", typeName);
        doc.SetAttribute("Unit", "");
        doc.SetAttribute("Description", tag->Description());
    }
}

CRunTag* CRunGroup::FindTag(std::string_view name) const {
    for (const auto& tag : m_tags) {
        if (tag->Name() == name) return tag.get();
    }
    return nullptr;
}

void CRunGroup::ListTags(std::vector<CBrowseElement>& list) const {
    const std::string prefix = GetFullName();
    for (const auto& tag : m_tags) list.push_back({tag->Name(), prefix + tag->Name(), true});
}

bool CRunGroup::AnyTagGood() const {
    for (const auto& tag : m_tags) {
        if (tag->Quality() == kQualityGood) return true;
    }
    return false;
}

void CRunGroup::AppendTag(std::unique_ptr<CRunTag> tag) { m_tags.push_back(std::move(tag)); }

void CRunGroup::DestroyTags() {
    // Resetting one by one fixes the order of destruction, which clear() alone does not promise.
    // Until clear() runs the list holds null slots, so a tag's destructor must not walk it.
    for (auto& tag : m_tags) tag.reset();
    m_tags.clear();
}

}  // namespace velmora
