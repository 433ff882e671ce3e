#pragma once
// What the gateway dialogs need of the program around them: the document, the
// shared state, the main frame's panes, the shell, and where gateways answer.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "app/app_state.h"
#include "app/shell_open.h"
#include "calls/soap_calls.h"
#include "document/doc.h"
#include "upload/upload_packets.h"

namespace velmora::tool {

struct CGatewayLinks {
    CDoc& doc;
    AppState& state;
    IShellOpen& shell;
    std::function<void()> showMonitorMode;  // the main frame's mode pane
    std::function<void()> showTagLimit;     // the main frame's tag-limit pane
    uint16_t webPort = 80;                  // gateways answer SOAP here
    uint16_t udpPort = client::kUploadPort;
    std::chrono::milliseconds ackWait{5000};

    // A call to the document's gateway address.
    client::SoapCall GatewayCall() const;
    // A call to another address on the gateways' web port.
    client::SoapCall CallTo(const std::string& address) const;
    // A call that follows the document's local mode.
    client::SoapCall ModeCall() const;
    const std::string& GatewayAddress() const { return doc.Model().Settings.GatewayIP; }
    // When it differs: Adapter/IP, the document's address, the modified mark
    // and the mode pane.
    void StoreGatewayAddress(const std::string& address);
};

}  // namespace velmora::tool
