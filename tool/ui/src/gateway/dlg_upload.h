#pragma once
// "Upload Project": sends the open project to a gateway over UDP after the
// firmware handshake, and tells whether every datagram was acknowledged.
#include <wx/textctrl.h>

#include <atomic>
#include <filesystem>

#include "gateway/gateway_links.h"
#include "gateway/my_dialog.h"
#include "upload/project_upload.h"

namespace velmora::tool {

class CDlgUpLoad : public CMyDialog {
public:
    CDlgUpLoad(wxWindow* parent, CGatewayLinks& links, const std::filesystem::path& projectPath);

    // What "Upload" does; the dialog stays open.
    void Upload();
    void OnUdpReceive(std::string_view datagram, uint32_t senderAddress) override;

private:
    void ShowOutcome(const client::UploadOutcome& outcome);

    CGatewayLinks& m_links;
    wxTextCtrl* m_path;
    wxTextCtrl* m_address;
    std::atomic<client::CProjectUpload*> m_upload{nullptr};
};

}  // namespace velmora::tool
