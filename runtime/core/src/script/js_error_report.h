#pragma once
// The pending exception of a failed run as the runtime prints script errors.
#include <functional>
#include <string>

struct JSContext;

namespace velmora {

// Takes the pending exception, if any, and hands "JS Error: <message>\nFile:
// <file>:<line>\n" to the output. A native that answered false, or an
// interrupt, leaves no exception and reports nothing.
void ReportPendingError(JSContext* cx, const std::function<void(const std::string&)>& output);

}  // namespace velmora
