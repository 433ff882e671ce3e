#pragma once
// A device node or the internal-variable device as the exchange forms see it:
// its tag list, the tags it owns, and its driver's register kinds.
#include <memory>
#include <string>
#include <vector>

#include "common/ascii_case.h"
#include "exchange/tag_import_target.h"
#include "exchange/tag_paste_target.h"
#include "support/fake_tag_owner.h"
#include "tag/tag_list.h"

namespace velmora::tool::testing {

class FakeTagTarget : public ITagPasteTarget, public ITagImportTarget {
public:
    FakeTagTarget(CModbusRegistry& registry, std::string fullName, int deviceId) : owner(registry, fullName, deviceId) {}
    // The internal-variable device.
    explicit FakeTagTarget(CModbusRegistry& registry) : owner(registry) {}

    ITagOwner& GetTagOwner() override { return owner; }
    const CTagList& GetTagList() const override { return list; }
    std::vector<CTagItem*> GetAddressPeers() const override { return {list.begin(), list.end()}; }
    void AddPastedTags(std::vector<std::unique_ptr<CTagItem>> pasted) override {
        for (auto& tag : pasted) Keep(std::move(tag));
    }
    const CRegisterDef* FindRegisterByName(std::string_view name) const override {
        for (const CRegisterDef& definition : owner.registers) {
            if (EqualsIgnoreCase(definition.RegName, name)) return &definition;
        }
        return nullptr;
    }
    void AddImportedTags(std::vector<std::unique_ptr<CTagItem>> newTags) override {
        ++importBatches;
        for (auto& tag : newTags) Keep(std::move(tag));
    }

    // A tag of the list, owned by this target and stored at its first address;
    // the register kind and address decide its place in the list.
    CTagItem& Add(const std::string& name, int modbusType, int modbusAddr, int registerId = 0,
                  const std::string& address = {}) {
        auto tag = std::make_unique<CTagItem>();
        tag->SetOwner(&owner);
        tag->Name = name;
        tag->RegisterID = registerId;
        tag->Address = address;
        tag->ModbusType = modbusType;
        tag->ModbusAddr = modbusAddr;
        tag->StoreModbusAddress();
        return Keep(std::move(tag));
    }

    std::vector<const CTagItem*> Tags() const { return {list.begin(), list.end()}; }
    // The first tag of the list with that name, without regard to case.
    const CTagItem* FindByName(std::string_view name) const {
        for (const CTagItem* tag : list) {
            if (EqualsIgnoreCase(tag->Name, name)) return tag;
        }
        return nullptr;
    }

    FakeTagOwner owner;  // outlives the tags, which release their addresses through it
    CTagList list;
    std::vector<std::unique_ptr<CTagItem>> tags;
    int importBatches = 0;

private:
    CTagItem& Keep(std::unique_ptr<CTagItem> tag) {
        list.InsertSorted(tag.get());
        return *tags.emplace_back(std::move(tag));
    }
};

}  // namespace velmora::tool::testing
