#pragma once
// An in-memory tag set standing in for the runtime manager.
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "xmlda/xml_da_source.h"

namespace velmora::www::test {

XmlDaItem MakeFloatTag(double value, uint16_t quality = 192);
XmlDaItem MakeWordTag(long long value, uint16_t quality = 192);
XmlDaItem MakeStringTag(const std::string& text, uint16_t quality = 192);

class CFakeXmlDaSource : public IXmlDaSource {
public:
    void SetTag(const std::string& name, XmlDaItem item);
    void RemoveTag(const std::string& name);
    // A new state whose version stays the same, as a time stamp's text changes
    // when the time zone does.
    void SetTagKeepingVersion(const std::string& name, XmlDaItem item);
    // Browse lists of a node ("" is the root).
    void SetBranches(const std::string& path, std::vector<XmlDaBrowseElement> branches);
    void SetItems(const std::string& path, std::vector<XmlDaBrowseElement> items);
    // Carries out the queued writes as the command queue would: the value text
    // becomes the tag's value.
    void ApplyQueuedWrites();
    std::vector<std::pair<std::string, std::string>> QueuedWrites();
    // Writes of this value text are refused with the result, as the runtime
    // refuses a text that is no number of the tag's type.
    void RefuseWriteText(const std::string& valueText, XmlDaWriteResult result);

    XmlDaTag FindTag(std::string_view itemName) override;
    void ReadTag(XmlDaTag tag, XmlDaItem& item) override;
    uint32_t TagVersion(XmlDaTag tag) override;
    uint64_t ProjectGeneration() override;
    XmlDaWriteResult QueueValueWrite(std::string_view itemName, std::string_view valueText) override;
    std::vector<XmlDaBrowseElement> ListBranches(std::string_view path) override;
    std::vector<XmlDaBrowseElement> ListItems(std::string_view path) override;
    XmlDaStatus Status() override;

private:
    std::vector<XmlDaBrowseElement> ListOf(const std::map<std::string, std::vector<XmlDaBrowseElement>, std::less<>>& lists,
                                           std::string_view path);

    std::mutex m_mutex;
    std::map<std::string, XmlDaItem, std::less<>> m_tags;
    uint64_t m_generation = 0;  // counts tags added and removed
    uint32_t m_changes = 0;     // counts changes of any tag: their versions
    std::map<std::string, std::vector<XmlDaBrowseElement>, std::less<>> m_branches;
    std::map<std::string, std::vector<XmlDaBrowseElement>, std::less<>> m_items;
    std::vector<std::pair<std::string, std::string>> m_writes;
    std::map<std::string, XmlDaWriteResult, std::less<>> m_refusedTexts;
};

}  // namespace velmora::www::test
