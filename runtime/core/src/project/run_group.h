#pragma once
// A group node: owns its tags in file order. Devices are groups too.
#include <memory>
#include <string_view>
#include <vector>

#include "project/run_node.h"

namespace velmora {

class CRunDevice;
class CRunTag;

class CRunGroup : public CRunNode {
public:
    CRunGroup(CRunContext& context, CRunNode* parent);
    ~CRunGroup() override;

    int Level() const override { return 3; }
    // Reads Name and Tags > Tag.
    bool LoadXml(CXmlDocument& doc) override;
    // The device itself for a device, the parent device for a group.
    virtual CRunDevice* GetDevice();
    // Appends an "Items" element per tag whose SaveToHistory is above 0.
    virtual void WriteHistoryItems(CXmlDocument& doc) const;

    // The variables device, which holds the memory tags, has no parent.
    bool IsVariables() const { return !HasParent(); }

    int TagCount() const { return static_cast<int>(m_tags.size()); }
    CRunTag& Tag(int index) const { return *m_tags[index]; }
    // First own tag whose name equals the text exactly.
    CRunTag* FindTag(std::string_view name) const;
    // One entry per own tag: its name, this node's full name followed by it, an item.
    void ListTags(std::vector<CBrowseElement>& list) const;
    // True when some own tag has quality 192.
    bool AnyTagGood() const;

    // Appends a tag (the tag names this group as its owner).
    void AppendTag(std::unique_ptr<CRunTag> tag);
    // Deletes the own tags in list order.
    void DestroyTags();

protected:
    // Reads Tags > Tag into new device tags registered in the device's unit;
    // the current element is this node's element, entered.
    void LoadTags(CXmlDocument& doc);

private:
    std::vector<std::unique_ptr<CRunTag>> m_tags;
};

}  // namespace velmora
