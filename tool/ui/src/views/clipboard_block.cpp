/*
 * Moves byte blocks and text to and from the system clipboard. Each function opens the clipboard
 * through a local wxClipboardLocker, which closes it again on every return path, and gives up when
 * opening fails.
 */
#include "views/clipboard_block.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace velmora::tool {

bool PutClipboardBlock(const char* format, const std::string& bytes) {
    wxClipboardLocker locker;
    if (!locker) return false;
    // Allocated with new and not deleted here because the clipboard takes ownership in SetData.
    auto* data = new wxCustomDataObject(wxDataFormat(format));
    data->SetData(bytes.size(), bytes.data());
    return wxTheClipboard->SetData(data);
}

std::optional<std::string> GetClipboardBlock(const char* format) {
    wxClipboardLocker locker;
    if (!locker || !wxTheClipboard->IsSupported(wxDataFormat(format))) return std::nullopt;
    // For reading, the object stays the caller's, so a local one will do.
    wxCustomDataObject data{wxDataFormat(format)};
    if (!wxTheClipboard->GetData(data)) return std::nullopt;
    // The explicit size keeps zero bytes inside the block.
    return std::string(static_cast<const char*>(data.GetData()), data.GetSize());
}

bool ClipboardOffers(const char* format) {
    wxClipboardLocker locker;
    return !!locker && wxTheClipboard->IsSupported(wxDataFormat(format));
}

bool PutClipboardText(const std::string& text) {
    wxClipboardLocker locker;
    if (!locker) return false;
    return wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
}

}  // namespace velmora::tool
