/*
 * Connects the document to the program through pointers to this object's members, so it must
 * outlive the document's use of them.
 */
#include "app/tool_services.h"

#include "frame/main_frame.h"

namespace velmora::tool {

void CFrameViews::Attach(CMainFrame* frame) { m_frame = frame; }

void CFrameViews::OnUpdate(int hint, const void* object) {
    // The weak reference turns null when the frame is destroyed, so late hints are dropped.
    if (m_frame) m_frame->OnDocUpdate(hint, object);
}

void CFrameViews::OnTitleChanged(const std::string& title) {
    if (m_frame) m_frame->ShowDocTitle(title);
}

CToolServices::CToolServices(std::filesystem::path programFolder) : m_localRunTime(std::move(programFolder)) {}

void CToolServices::AttachFrame(CMainFrame* frame) { m_views.Attach(frame); }

CDoc::Services CToolServices::ForDocument() {
    // Takes the dialogs pointer as it is now; dialogs set later need a new call.
    return {&m_views, m_nodeDialogs.get(), &m_prompts, &m_stopCommand, &m_localRunTime};
}

}  // namespace velmora::tool
