#pragma once
// Points the model at a protocol folder for one test: the descriptions the
// build copies beside the programs, or a folder of the test's own.
#include <filesystem>

#include "protocol/protocol_description.h"

namespace velmora::tool::testing {

class ProtocolFolder {
public:
    ProtocolFolder() : ProtocolFolder(std::filesystem::path(VELMORA_BIN_DIR) / "Protocol") {}
    explicit ProtocolFolder(const std::filesystem::path& folder) { SetProtocolFolder(folder); }
    ~ProtocolFolder() { SetProtocolFolder({}); }
    ProtocolFolder(const ProtocolFolder&) = delete;
    ProtocolFolder& operator=(const ProtocolFolder&) = delete;
};

}  // namespace velmora::tool::testing
