#pragma once
// The loaded project: the drivers in file order and the variables device with
// the memory tags, the context they share, and the lookups by dotted name.
// Built once per load before any other thread runs; lookups need no lock.
// FindItem answers from an index of the tags made when the tree is loaded and
// renewed whenever drivers or memory tags go.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "project/run_context.h"
#include "project/run_device.h"
#include "project/run_driver.h"
#include "project/run_tag_index.h"

namespace velmora {

class CRunTag;

class CRunProjectTree {
public:
    CRunProjectTree();
    // Drivers (and with them the units) go first, then the memory tags.
    ~CRunProjectTree();
    CRunProjectTree(const CRunProjectTree&) = delete;
    CRunProjectTree& operator=(const CRunProjectTree&) = delete;

    CRunContext& Context() { return m_context; }

    // Reads every Driver and then Vars from the root element "KVZ", which must
    // be the document's current element. Leaves the position inside the root
    // at Vars (or the last Driver), so that later elements can be searched onward.
    void LoadXml(CXmlDocument& doc);

    int DriverCount() const { return static_cast<int>(m_drivers.size()); }
    CRunDriver& Driver(int index) const { return *m_drivers[index]; }
    // Takes the first driver off the list; none when the list is empty.
    std::unique_ptr<CRunDriver> TakeDriver();
    CRunDevice& Variables() { return *m_variables; }
    // Deletes the memory tags (before a project is read again).
    void ClearVariables();
    // Writes every memory tag's value into its registers.
    void WriteMemoryRegisters() const;

    CRunTag* FindItem(std::string_view name) const;
    // Memory held by FindItem's index.
    std::size_t IndexBytes() const { return m_index.Bytes(); }
    CRunNode* FindNode(std::string_view name) const;
    CRunDriver* FindDriver(std::string_view name) const;
    // First device of the drivers' channels whose DeviceID is the identifier.
    CRunDevice* FindServerDevice(uint8_t deviceId) const;
    void ListDrivers(std::vector<CBrowseElement>& list) const;
    // Appends an "Items" element per tag with a history period: devices' own
    // tags, then their groups' tags, driver by driver; the memory tags last.
    void WriteHistoryItems(CXmlDocument& doc) const;

private:
    void LoadVars(CXmlDocument& doc);
    void LoadVarElement(CXmlDocument& doc);
    CRunDevice* FindDevice(std::string_view driver, std::string_view channel, std::string_view device) const;

    CRunContext m_context;
    std::vector<std::unique_ptr<CRunDriver>> m_drivers;
    std::unique_ptr<CRunDevice> m_variables;
    CRunTagIndex m_index;
};

}  // namespace velmora
