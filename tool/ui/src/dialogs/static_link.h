#pragma once
// A static text that behaves as a web link: underlined, blue until opened and
// purple after, a hand cursor; a click opens the target (the text itself when
// none is set), and a target that cannot be opened beeps and stays unvisited.
#include <wx/stattext.h>

#include "app/shell_open.h"

namespace velmora::tool {

class CStaticLink : public wxStaticText {
public:
    static inline const wxColour kUnvisited{0, 0, 255};
    static inline const wxColour kVisited{128, 0, 128};

    CStaticLink(wxWindow* parent, const wxString& text, const wxString& target, IShellOpen& shell,
                wxWindowID id = wxID_ANY);

    bool Visited() const { return m_visited; }
    // What a click does.
    void Follow();

private:
    IShellOpen& m_shell;
    wxString m_target;
    bool m_visited = false;
};

}  // namespace velmora::tool
