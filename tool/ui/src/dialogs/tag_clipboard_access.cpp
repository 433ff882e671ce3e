/*
 * Moves tag blocks and plain text through the system clipboard. Each function opens the clipboard
 * with a local locker, which closes it again on every return path; a clipboard that cannot be
 * opened gives false or no value.
 */
#include "dialogs/tag_clipboard_access.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "log/clipboard_formats.h"

namespace velmora::tool {
namespace {

wxDataFormat TagFormat() { return wxDataFormat(kClipboardItem); }

}  // namespace

bool PutTagBlock(const std::string& block) {
    wxClipboardLocker locker;
    if (!locker) return false;
    auto* data = new wxCustomDataObject(TagFormat());
    data->SetData(block.size(), block.data());
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    return wxTheClipboard->SetData(data);
}

std::optional<std::string> GetTagBlock() {
    wxClipboardLocker locker;
    if (!locker || !wxTheClipboard->IsSupported(TagFormat())) return std::nullopt;
    wxCustomDataObject data(TagFormat());
    if (!wxTheClipboard->GetData(data)) return std::nullopt;
    // The size is passed explicitly, so zero bytes inside the block are kept.
    return std::string(static_cast<const char*>(data.GetData()), data.GetSize());
}

bool HasTagBlock() {
    wxClipboardLocker locker;
    return !!locker && wxTheClipboard->IsSupported(TagFormat());
}

bool PutClipboardText(const std::string& text) {
    wxClipboardLocker locker;
    if (!locker) return false;
    return wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
}

}  // namespace velmora::tool
