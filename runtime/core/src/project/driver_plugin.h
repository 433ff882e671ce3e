#pragma once
// The plug-in side of a driver, supplied by the driver host through the
// context's plug-in loader and owned by the driver; deleting it unloads the library.
namespace velmora {

class CRunTag;

class CDriverPluginBase {
public:
    virtual ~CDriverPluginBase() = default;
    // A tag that still holds a plug-in tag handle is being destroyed.
    virtual void RemoveTag(CRunTag& tag) = 0;
};

}  // namespace velmora
