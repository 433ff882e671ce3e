#pragma once
// What monitoring reads from and writes to the tool's open project and views.
// Names are copies taken under the model lock; values are stored by name, so
// nothing here holds on to a tag that an edit could free.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "transport/soap_target.h"

namespace velmora::client {

class IMonitorSource {
public:
    virtual ~IMonitorSource() = default;

    // The document's monitoring flag.
    virtual bool IsMonitoring() = 0;
    // Local mode, web-port choice and gateway address, as they are now.
    virtual SoapTarget Target() = 0;
    // Full names of the tags the tag view shows, in list order; none while the view is hidden.
    virtual std::vector<std::string> ShownTagNames() = 0;
    // Every communication status tag, then every internal variable; none while
    // the internal-variable window is closed.
    virtual std::vector<std::string> StatusAndVariableNames() = 0;
    // The tag view's frame choice: driver frames when set, server frames otherwise.
    virtual bool ShowDriverFrames() = 0;
    // Stores a live value in the tag of that full name; unknown names are ignored.
    virtual void SetTagValue(const std::string& fullName, const std::string& value, uint16_t quality,
                             const std::string& timestamp) = 0;
    // The tag's own name for a full name; none when the project has no such tag.
    virtual std::optional<std::string> TagName(const std::string& fullName) = 0;
};

}  // namespace velmora::client
