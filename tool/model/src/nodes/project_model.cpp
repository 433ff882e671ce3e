/*
 * Holds the roots of the project tree and the shared tallies that its nodes change: the tag count,
 * and how many devices hold each registry unit. Variables arrive as owning pointers and are
 * released to the variable device as raw ones, singly or in bulk.
 */
#include "nodes/project_model.h"

#include "tag/tag_item.h"

namespace velmora::tool {

CProjectModel::CProjectModel()
    : m_variables(std::make_unique<CDeviceNode>(*this, CDeviceNode::VariableDevice{})) {}

// Each driver is already off the list when its destructor runs. The registry, holder counts and
// tag count are members that outlast this body, so nodes can still update them while they go.
CProjectModel::~CProjectModel() {
    while (std::unique_ptr<CDriverNode> driver = m_drivers.TakeFirst()) driver.reset();
    m_variables.reset();
}

int CProjectModel::AddToTagCount(int n) {
    m_tagCount += n;
    // The answer is the change, not the total: with 5 tags, -2 leaves 3 and returns -2.
    return n;
}

UnitId CProjectModel::RetainStation(int deviceId) {
    const UnitId unit = m_registry.AddUnit(deviceId);
    // A unit not yet in the map starts at 0, so its first holder makes it 1.
    ++m_unitHolders[unit];
    return unit;
}

void CProjectModel::ReleaseStation(UnitId unit) {
    const auto holders = m_unitHolders.find(unit);
    if (holders == m_unitHolders.end()) return;
    if (--holders->second > 0) return;
    m_unitHolders.erase(holders);
    m_registry.RemoveUnit(unit);
}

void CProjectModel::AddDriver(std::unique_ptr<CDriverNode> driver) {
    if (!driver) return;
    // The parent is set before the move, which leaves the pointer empty.
    driver->SetParent(driver.get());
    m_drivers.AddItem(std::move(driver));
}

void CProjectModel::AddVariable(std::unique_ptr<CTagItem> tag) {
    CTagItem* const tags[] = {tag.release()};
    m_variables->AddTags(tags);
}

void CProjectModel::AddVariables(std::vector<std::unique_ptr<CTagItem>> tags) {
    std::vector<CTagItem*> added;
    added.reserve(tags.size());
    for (std::unique_ptr<CTagItem>& tag : tags) added.push_back(tag.release());
    m_variables->AddTags(added);
}

bool CProjectModel::RemoveVariable(CTagItem* tag) {
    if (!tag || tag->GetOwner() != m_variables.get()) return false;
    CTagItem* const tags[] = {tag};
    m_variables->RemoveTags(tags, true);
    return true;
}

}  // namespace velmora::tool
