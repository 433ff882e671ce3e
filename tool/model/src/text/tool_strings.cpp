/*
 * Holds the tool's English messages by id and turns them into display text. LoadToolString finds
 * the English pattern and passes it through the installed translator, if there is one; FillFields
 * then puts the values into the result. Translation comes before filling, so the translator sees
 * patterns with their placeholders, and a translation has to keep the placeholders in the same
 * order.
 */
#include "text/tool_strings.h"

#include <atomic>
#include <cstring>

namespace velmora::tool {
namespace {

struct StringEntry {
    int id;
    const char* text;
};

constexpr StringEntry kStrings[] = {
    {kStrOpenProject, "Open Project '%s'"},
    {kStrExportFailed, "Failed to export '%s' file!"},
    {kStrImportFailed, "Failed to import '%s' file!"},
    {kStrWriteFailed, "'%s' failed to write value!"},
    {kStrWriteSucceeded, "'%s' succeed to write value!"},
    {kStrWebServiceFailed, "Failed to call '%s' WEB Service!"},
    {kStrLinkSucceeded, "Succeed to link Modbus Register!"},
    {kStrAddressDuplicate, "Between %s with %s modbus register address %d is duplicate!"},
    {kStrAddressOverlapping, "Between %s with %s modbus register address %d is overlapping!"},
    {kStrAddressAdjusted, "'%s'modbus register type %s address adjust to %d."},
    {kStrRegisterFull, "Modbus register %s is full, failed to link '%s'!"},
    {kStrRunTimeStopped, "VelmoraRunTime is stop!"},
    {kStrRunTimeRunning, "VelmoraRunTime is running now!"},
    {kStrRunTimeAlreadyRunning, "VelmoraRunTime.exe is running!"},
    {kStrChannelPortAboveCom4, "'%s.%s' port  is more than COM4"},
    {kStrServerPortAboveCom4, "ModbusRTU Server is more than COM4"},
    {kStrMaskOverflow, "'%s' Maskbit overflow!"},
    {kStrScaleError, "'%s' Scale Error!"},
    {kStrNameHasDots, "Name does not accept Dots!"},
    {kStrRegisterNumber, "register number:%d (Modbus server station:%d)"},
    {kStrUntitled, "Untitled"},
    {kStrCannotOpen, "Cannot open '%s': %s"},
    {kStrCannotSave, "Cannot save '%s': %s"},
    {kStrSaveChanges, "Save changes to %s?"},
    {kStrImportCounts, "Import: %d rows read, %d skipped."},
    {kStrPasteSkipped, "Paste: %d tags, %d skipped."},
    {kStrUnusableValue, "'%s' cannot use the value '%s'!"},
    {kStrImportRow, "Row %d: %s"},
    {kStrDevicePasted, "Device '%s' pasted: Device ID %s, Modbus Station %d."},
    {kStrCommStatusDescription, "Device Communication Status"},
};

// Atomic, so that the translator can be set while other threads load strings.
std::atomic<ToolTextTranslator> g_translate{nullptr};

bool IsFieldFlagOrWidth(char c) { return std::strchr("-+ #0123456789", c) != nullptr; }

}  // namespace

void SetToolTextTranslator(ToolTextTranslator translate) { g_translate = translate; }

std::string LoadToolString(int id) {
    for (const StringEntry& entry : kStrings) {
        if (entry.id == id) return TranslateToolText(entry.text);
    }
    // An id without an entry gives an empty text, not an error.
    return {};
}

std::string TranslateToolText(std::string_view english) {
    // Read once into a local, so the pointer tested is the one called even if another thread
    // replaces it in between.
    const ToolTextTranslator translate = g_translate;
    return translate ? translate(english) : std::string(english);
}

// Fields are texts already, taken by position: %s and %d are treated alike, and flags and widths
// are skipped without effect, so "%5d" with "42" gives "42".
std::string FillFields(std::string_view pattern, std::initializer_list<std::string_view> fields) {
    std::string text;
    auto next = fields.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            text += pattern[i];
            continue;
        }
        // Moves past flags and width to the character that decides what the percent sign means.
        std::size_t end = i + 1;
        while (end < pattern.size() && IsFieldFlagOrWidth(pattern[end])) ++end;
        // Only an immediate second percent sign counts as an escape, so "%%" gives "%" while "%5%"
        // is copied as it stands.
        if (end < pattern.size() && pattern[end] == '%' && end == i + 1) {
            text += '%';
            i = end;
        } else if (end < pattern.size() && (pattern[end] == 's' || pattern[end] == 'd')) {
            // A placeholder without a field left gives nothing, and surplus fields are ignored.
            // The inserted text is not scanned again, so a tag name containing "%s" appears
            // literally.
            if (next != fields.end()) text += *next++;
            i = end;
        } else {
            // Not a placeholder: just the percent sign is copied and i stays on it, so the
            // characters after it go through the loop as ordinary text.
            text += '%';
        }
    }
    return text;
}

}  // namespace velmora::tool
