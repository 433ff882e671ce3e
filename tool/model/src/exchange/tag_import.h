#pragma once
// The rows of one import, CSV or workbook: which tag each row fills, and the
// new tags handed to the target at the end.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tag/tag_text_index.h"

namespace velmora::tool {

class CTagItem;
class ITagImportTarget;

// A text of an imported row and the name of its column.
struct RowText {
    std::string_view field;
    std::string text;
};

class CTagImport {
public:
    explicit CTagImport(ITagImportTarget& target);

    // The tag a row with this name fills, its registration released, with
    // its owner and name set: the target's tag of that name (without regard
    // to case), else the tag an earlier row of this import made, else a new
    // one. Null, and the row counted as skipped, for an empty name, for a
    // name with "." (logged), for a row any of whose texts holds a control
    // character, for a register kind the target's driver does not name, for
    // a register address no plug-in reads and for a data type or register
    // type that is no name the tool shows or writes (logged with the row,
    // naming the field).
    CTagItem* TagForRow(std::string_view name, std::span<const RowText> texts);

    // After the last row: hands the new tags to the target and logs how many
    // rows were read and how many of them were skipped.
    void Finish();

    const ITagImportTarget& Target() const { return m_target; }

private:
    // False for an empty name, a text with a control character or an
    // unusable register kind, register address, data type or register type
    // (logged with the row and the field) and a name with "." (logged).
    bool AcceptRow(std::string_view name, std::span<const RowText> texts) const;

    ITagImportTarget& m_target;
    int m_rows = 0;
    int m_skipped = 0;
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
