#pragma once
// The runtime's stop command: SOAP SetCommand with action 0.
#include "document/doc_services.h"

namespace velmora::tool {

class CSoapStopCommand : public IStopCommand {
public:
    bool SendStopCommand(const std::string& host, int port) override;
};

}  // namespace velmora::tool
