// The body of a reply to one of the tool's SOAP calls, read by every reply
// reader of the client: items of Read and Write, frame lists, firmware,
// memory, clock and the project file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "calls/gateway_messages.h"
#include "calls/item_messages.h"

using namespace velmora::client;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    CReadResponse read;
    ReadReadResponse(reply, read);
    CWriteResponse write;
    ReadWriteResponse(reply, write);
    for (bool serverFrames : {false, true}) {
        CFrameListResponse frames;
        frames.Read(reply, serverFrames);
    }
    CGetFirmWareInfoResponse firmware;
    firmware.Read(reply);
    CGetMemoryInfoResponse memory;
    memory.Read(reply);
    CGetSystemTimeResponse clock;
    clock.Read(reply);
    CGetConfigFileResponse config;
    config.Read(reply);
    return 0;
}
