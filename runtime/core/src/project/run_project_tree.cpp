/*
 * Builds the project's drivers and memory tags from the document and answers lookups over them by
 * name, by path and by unit number. LoadXml reads the drivers before the variables, because
 * variable elements are tied to devices that must already exist, and fills the tag index last. Tag
 * lookups go through that index, while node and device lookups walk the tree itself. Whatever
 * removes drivers or memory tags must therefore renew the matching part of the index.
 */
#include "project/run_project_tree.h"

#include <algorithm>

#include "common/ascii_case.h"
#include "common/xml_document.h"
#include "project/item_name_split.h"
#include "project/run_channel.h"
#include "project/run_tag.h"
#include "project/split_string.h"

namespace velmora {
namespace {

constexpr std::string_view kStatusMark = "$";
constexpr int kStatusPieces = 5;

// The cast is unchecked, so the node must be null or a device. FindDevice meets this by descending
// exactly driver, channel, device.
CRunDevice* AsDevice(CRunNode* node) { return static_cast<CRunDevice*>(node); }

}  // namespace

CRunProjectTree::CRunProjectTree() : m_variables(std::make_unique<CRunDevice>(m_context, nullptr)) {}

CRunProjectTree::~CRunProjectTree() {
    // The driver taken in each pass is destroyed at the end of the condition, so drivers go one at
    // a time in file order while the variables device still exists.
    while (TakeDriver()) {
    }
    m_variables.reset();
}

void CRunProjectTree::LoadXml(CXmlDocument& doc) {
    doc.IntoElement();
    while (doc.FindElement("Driver")) {
        auto driver = std::make_unique<CRunDriver>(m_context);
        driver->LoadXml(doc);
        m_drivers.push_back(std::move(driver));
    }
    // Status tags and register handles are attached to devices found by name or DeviceID, so
    // reading Vars before the drivers would leave them unattached.
    LoadVars(doc);
    m_index.IndexDrivers(m_drivers);
    m_index.IndexVariables(*m_variables);
}

void CRunProjectTree::LoadVars(CXmlDocument& doc) {
    if (!doc.FindElement("Vars")) return;
    doc.IntoElement();
    while (doc.FindElement("Tag")) LoadVarElement(doc);
    doc.OutOfElement();
}

void CRunProjectTree::LoadVarElement(CXmlDocument& doc) {
    const SplitString pieces(doc.GetAttribute("ItemID"), ".");
    // Five pieces with a leading "$", such as "$.Drv.Chan.Dev.State", name the status tag of
    // device Drv.Chan.Dev. Five pieces without the mark, or a path to no device, are skipped.
    // Names with another number of pieces become memory tags.
    if (pieces.GetCount() == kStatusPieces) {
        if (pieces.GetPart(0) != kStatusMark) return;
        CRunDevice* device = FindDevice(pieces.GetPart(1), pieces.GetPart(2), pieces.GetPart(3));
        if (!device) return;
        auto status = std::make_unique<CRunTag>(m_context, *device);
        status->LoadVarXml(doc);
        // Follows LoadVarXml so that the status starts at 0 even when the element carries a Value.
        status->InitCommStatus();
        device->SetStatusTag(std::move(status));
        return;
    }
    auto tag = std::make_unique<CRunTag>(m_context, *m_variables);
    tag->LoadVarXml(doc);
    // With no device of that DeviceID the tag is still kept and can be found by name, but it gets
    // no register handle.
    if (CRunDevice* server = FindServerDevice(tag->ModbusID())) tag->RegisterHandle(server->Unit());
    // A master reads the start value from the first moment on.
    tag->WriteServerRegisters();
    m_variables->AppendTag(std::move(tag));
}

std::unique_ptr<CRunDriver> CRunProjectTree::TakeDriver() {
    if (m_drivers.empty()) return nullptr;
    std::unique_ptr<CRunDriver> first = std::move(m_drivers.front());
    m_drivers.erase(m_drivers.begin());
    // Runs while the removed driver is still alive and before the caller can delete it, so
    // FindItem no longer answers with its tags.
    m_index.IndexDrivers(m_drivers);
    return first;
}

void CRunProjectTree::ClearVariables() {
    m_variables->DestroyTags();
    m_index.IndexVariables(*m_variables);
}

void CRunProjectTree::WriteMemoryRegisters() const {
    for (int i = 0; i < m_variables->TagCount(); ++i) m_variables->Tag(i).WriteServerRegisters();
}

CRunDriver* CRunProjectTree::FindDriver(std::string_view name) const {
    for (const auto& driver : m_drivers) {
        if (driver->Name() == name) return driver.get();
    }
    return nullptr;
}

CRunDevice* CRunProjectTree::FindDevice(std::string_view driver, std::string_view channel,
                                        std::string_view device) const {
    CRunNode* node = FindDriver(driver);
    if (node) node = node->FindChild(channel);
    if (node) node = node->FindChild(device);
    return AsDevice(node);
}

CRunTag* CRunProjectTree::FindItem(std::string_view name) const {
    const ItemNameParts pieces = SplitItemName(name);
    switch (pieces.count) {
    case 1: return m_index.FindMemoryTag(name);
    // The first piece is not checked: "Any.Level" finds the memory tag "Level" just as "Level"
    // alone does.
    case 2: return m_index.FindMemoryTag(pieces.Part(1));
    default: return m_index.FindPathTag(pieces);
    }
}

// Accepts one to four pieces, where a leading "$" counts as one: "Drv.Chan.Dev.Grp" reaches a
// group, "$.Drv.Chan.Dev" a device. A lone "$" finds nothing.
CRunNode* CRunProjectTree::FindNode(std::string_view name) const {
    const SplitString pieces(name, ".");
    const int count = pieces.GetCount();
    int first = 0;
    if (pieces.GetPart(0) == kStatusMark) {
        if (count < 2 || count > 4) return nullptr;
        first = 1;
    } else {
        if (count < 1 || count > 4) return nullptr;
        // A driver name on its own matches in any letter case, while in longer or marked names
        // each piece must match exactly.
        if (count == 1) {
            for (const auto& driver : m_drivers) {
                if (EqualsIgnoreCase(driver->Name(), pieces.GetPart(0))) return driver.get();
            }
            return nullptr;
        }
    }
    CRunNode* node = FindDriver(pieces.GetPart(first));
    // Stops at the first piece without a matching child, so the result is then null and not the
    // nearest ancestor.
    for (int i = first + 1; node && i < count; ++i) node = node->FindChild(pieces.GetPart(i));
    return node;
}

// Searches in file order, so when two devices share a DeviceID the earlier one serves the memory
// tags.
CRunDevice* CRunProjectTree::FindServerDevice(uint8_t deviceId) const {
    for (const auto& driver : m_drivers) {
        for (int c = 0; c < driver->ChildCount(); ++c) {
            const CRunChannel& channel = driver->Channel(c);
            for (int d = 0; d < channel.ChildCount(); ++d) {
                if (channel.Device(d).DeviceID() == deviceId) return &channel.Device(d);
            }
        }
    }
    return nullptr;
}

void CRunProjectTree::ListDrivers(std::vector<CBrowseElement>& list) const {
    for (const auto& driver : m_drivers) list.push_back({driver->Name(), driver->Name(), false});
}

void CRunProjectTree::WriteHistoryItems(CXmlDocument& doc) const {
    for (const auto& driver : m_drivers) {
        for (int c = 0; c < driver->ChildCount(); ++c) {
            const CRunChannel& channel = driver->Channel(c);
            for (int d = 0; d < channel.ChildCount(); ++d) channel.Device(d).WriteHistoryItems(doc);
        }
    }
    m_variables->WriteHistoryItems(doc);
}

}  // namespace velmora
