#pragma once
// One column of many tags changed at once: names and descriptions by find and
// replace, register kind, data type and Modbus register type set to one value,
// register addresses and Modbus addresses numbered upwards.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::tool {

class CDriverNode;
class CTagItem;

// What the multiply dialog is asked and what it answers.
struct MultiplyRequest {
    std::vector<std::string> values;  // proposed base values, the first chosen
    bool ascendingOnly = false;       // numbering: "Same" is not offered
};
enum MultiplyMode : int { kMultiplySame = 0, kMultiplyAscending = 1 };
struct MultiplyChoice {
    std::string text;
    int mode = kMultiplySame;
    int interval = 1;
};
struct ReplaceChoice {
    std::string find;
    std::string with;
};

// The dialogs of a batch edit; none answers Cancel.
struct BatchAsker {
    std::function<std::optional<MultiplyChoice>(const MultiplyRequest&)> multiply;
    std::function<std::optional<ReplaceChoice>(const std::vector<std::string>&)> replace;
};

// The data type texts offered for a batch edit, Boolean to Double in code order.
const std::vector<std::string>& BatchDataTypeTexts();

// Splits a text into a prefix and its trailing decimal number, which it
// returns; 0 with the text unchanged when it does not end in a digit. Leading
// zeros stay in the prefix ("Tag007" gives 7 and "Tag00").
int SplitTrailingNumber(std::string& text);

// Each replaces every occurrence of the find text in each target's name. A
// new name that is empty, holds ".", is too long or is taken by another tag of
// the same owner (letter case aside) is not given: the names of those targets
// come back and they keep their names. Nothing happens for an empty find or
// replacement text.
std::vector<std::string> ReplaceInNames(const std::vector<CTagItem*>& targets, const ReplaceChoice& choice);
// An empty find text clears every description.
void ReplaceInDescriptions(const std::vector<CTagItem*>& targets, const ReplaceChoice& choice);

// False when the driver has no register kind of that name.
bool SetRegisterKind(const std::vector<CTagItem*>& targets, const CDriverNode& driver, const std::string& name);
// A text not among BatchDataTypeTexts gives Boolean.
void SetDataType(const std::vector<CTagItem*>& targets, const std::string& text);
// Each target's register moves to the type of that display name (coils for
// any other text) at the same address.
void SetModbusType(const std::vector<CTagItem*>& targets, const std::string& text);
// The base text's trailing number N, then N + interval * i for target i: the
// address text (with the base's prefix), or for a tag with a bit mask the
// mask of that bit number. Targets whose bit would not fit the data type keep
// their mask; their names come back.
std::vector<std::string> NumberAddresses(const std::vector<CTagItem*>& targets, const MultiplyChoice& choice);
// Modbus addresses N + interval * i, each register moved; an address outside
// 1 to 65535 is not given and the target's name comes back.
std::vector<std::string> NumberModbusAddresses(const std::vector<CTagItem*>& targets, const MultiplyChoice& choice);

}  // namespace velmora::tool
