#pragma once
// One SOAP exchange over its own TCP connection: connect (1.5 s at most), send
// the request block, read one reply into at most `capacity` bytes. Every wait
// also watches the cancel, so a stop interrupts the exchange at once.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/wake_signal.h"
#include "transport/soap_result.h"
#include "transport/soap_target.h"

namespace velmora::client {

inline constexpr std::chrono::milliseconds kConnectWait{1500};

// With a null body the request is only sent. On kOk the body holds the reply's
// body, framing removed; on failure it is empty.
SoapResult SoapPostTo(const SoapDestination& destination, std::string_view request, std::size_t capacity,
                      std::string* body, const CWakeSignal* cancel = nullptr);

}  // namespace velmora::client
