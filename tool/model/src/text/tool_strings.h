#pragma once
// The tool's string table: message texts by number, and the filling of their
// fields.
#include <initializer_list>
#include <string>
#include <string_view>

namespace velmora::tool {

enum ToolStringId : int {
    kStrOpenProject = 106,
    kStrExportFailed = 108,
    kStrImportFailed = 109,
    kStrWriteFailed = 110,
    kStrWriteSucceeded = 111,
    kStrWebServiceFailed = 133,
    kStrLinkSucceeded = 147,
    kStrAddressDuplicate = 151,
    kStrAddressOverlapping = 152,
    kStrAddressAdjusted = 153,
    kStrRegisterFull = 154,
    kStrRunTimeStopped = 176,
    kStrRunTimeRunning = 177,
    kStrRunTimeAlreadyRunning = 178,
    kStrChannelPortAboveCom4 = 179,
    kStrServerPortAboveCom4 = 180,
    kStrMaskOverflow = 181,
    kStrScaleError = 182,
    kStrNameHasDots = 183,
    kStrRegisterNumber = 184,
    kStrUntitled = 185,
    kStrCannotOpen = 186,
    kStrCannotSave = 187,
    kStrSaveChanges = 188,
    kStrImportCounts = 189,
    kStrPasteSkipped = 190,
    kStrUnusableValue = 191,
    kStrImportRow = 192,
    kStrDevicePasted = 193,
    kStrCommStatusDescription = 61221,
};

// Gives the text of an English text in the language shown.
using ToolTextTranslator = std::string (*)(std::string_view english);

// The language the texts are given in from now on; English until one is set.
// Set at start-up, before other threads load texts.
void SetToolTextTranslator(ToolTextTranslator translate);

// The text of a number in the language set; the empty text for an unknown number.
std::string LoadToolString(int id);
// Another English text of the tool (a type name in a message) in the language set.
std::string TranslateToolText(std::string_view english);

// Replaces each "%s" or "%d" (flags and width allowed) by the next field, in
// order, and "%%" by "%"; a missing field gives the empty text. The template
// never decides how a field is read, so any template is safe.
std::string FillFields(std::string_view pattern, std::initializer_list<std::string_view> fields);

}  // namespace velmora::tool
