/*
 * Turns the pending exception into one text for the output; once taken, it is no longer pending,
 * even when there is no output to call.
 */
#include "script/js_error_report.h"

#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <jsapi.h>

#include <cstdio>

namespace velmora {

void ReportPendingError(JSContext* cx, const std::function<void(const std::string&)>& output) {
    if (!JS_IsExceptionPending(cx)) return;
    JS::ExceptionStack exception(cx);
    if (!JS::StealPendingExceptionStack(cx, &exception)) return;
    JS::ErrorReportBuilder builder(cx);
    // NoSideEffects builds the message without running script code, such as a thrown object's own
    // toString.
    if (!builder.init(cx, exception, JS::ErrorReportBuilder::NoSideEffects)) {
        JS_ClearPendingException(cx);
        return;
    }
    const JSErrorReport* report = builder.report();
    const char* message = builder.toStringResult() ? builder.toStringResult().c_str() : "";
    const char* file = report != nullptr && report->filename != nullptr ? report->filename : "";
    const unsigned line = report != nullptr ? report->lineno : 0;
    // Enough for the longest tail: a colon, ten digits, the newline and the terminator.
    char tail[32];
    std::snprintf(tail, sizeof tail, ":%u\n", line);
    if (output) output(std::string("JS Error: ") + message + "\nFile: " + file + tail);
}

}  // namespace velmora
