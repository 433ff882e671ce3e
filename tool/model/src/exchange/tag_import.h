#pragma once
// The rows of one import, CSV or workbook: which tag each row fills, and the
// new tags handed to the target at the end.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tag/tag_text_index.h"

namespace velmora::tool {

class CTagItem;
class ITagImportTarget;

class CTagImport {
public:
    explicit CTagImport(ITagImportTarget& target);

    // The tag a row with this name fills, its registration released, with
    // its owner and name set: the target's tag of that name (without regard
    // to case), else the tag an earlier row of this import made, else a new
    // one. Null for an empty name, and for a name with "." (logged).
    CTagItem* TagForRow(std::string_view name);

    // After the last row: hands the new tags to the target.
    void Finish();

    const ITagImportTarget& Target() const { return m_target; }

private:
    ITagImportTarget& m_target;
    std::vector<std::unique_ptr<CTagItem>> m_newTags;
    CTagTextIndex m_names;  // the target's tags, then the new ones
};

// A project tag takes RegisterID, Writable and Digital from its driver's
// register kind named by its RegisterName, when there is one.
void TakeRegisterKind(CTagItem& tag, const ITagImportTarget& target);

// An internal variable's Digital and Writable follow its register type:
// coils 1 and 1, inputs 1 and 0, input registers 0 and 0, holding registers 0 and 1.
void SetVariableAccess(CTagItem& variable);

// Both text names of a tag's types: the data type name and the register type's display name.
std::string DataTypeText(const CTagItem& tag);
std::string ModbusTypeText(const CTagItem& tag);

}  // namespace velmora::tool
