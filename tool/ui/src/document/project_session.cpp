/*
 * Maps a web-port choice to its port number and gives the project a display title.
 */
#include "document/project_session.h"

namespace velmora::tool {

int WebPortOf(int whichPort) {
    switch (whichPort) {
        case 1:
            return 81;
        case 2:
            return 8080;
        default:
            return 80;
    }
}

std::string CProjectSession::Title() const { return m_path.empty() ? "Untitled" : m_path.filename().string(); }

}  // namespace velmora::tool
