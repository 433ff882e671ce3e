#pragma once
// The gateway address as the upload and download dialogs take it.
#include <wx/window.h>

#include <string>

namespace velmora::tool {

// True for four numbers 0-255; otherwise a message box (the empty text asks
// for an address) and false.
bool CheckAddressField(wxWindow* parent, const std::string& address);

}  // namespace velmora::tool
