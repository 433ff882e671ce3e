#pragma once
// What the document asks of the program, as the program answers it: the main
// frame's panes (once there is a frame), message boxes and file dialogs, the
// stop command over SOAP, the runtime program beside the tool and the node
// dialogs.
#include <type_traits>  // before wx/weakref.h, which uses it without including it

#include <wx/weakref.h>

#include <filesystem>
#include <memory>

#include "app/dialog_prompts.h"
#include "app/soap_stop_command.h"
#include "document/doc.h"
#include "process/local_runtime.h"

namespace velmora::tool {

class CMainFrame;

// Passes the document's hints and title to the main frame while it lives.
class CFrameViews : public IDocViews {
public:
    void Attach(CMainFrame* frame);
    void OnUpdate(int hint, const void* object) override;
    void OnTitleChanged(const std::string& title) override;

private:
    wxWeakRef<CMainFrame> m_frame;
};

class CToolServices {
public:
    explicit CToolServices(std::filesystem::path programFolder);

    // The services for the document; the node dialogs as set before.
    CDoc::Services ForDocument();
    void AttachFrame(CMainFrame* frame);
    // The node dialogs in create mode; without them the creating commands do nothing.
    void SetNodeDialogs(std::unique_ptr<INodeDialogs> dialogs) { m_nodeDialogs = std::move(dialogs); }

private:
    CFrameViews m_views;
    CDialogPrompts m_prompts;
    CSoapStopCommand m_stopCommand;
    CLocalRunTime m_localRunTime;
    std::unique_ptr<INodeDialogs> m_nodeDialogs;
};

}  // namespace velmora::tool
