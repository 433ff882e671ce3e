#pragma once
// One register kind of a driver's protocol.
#include <string>

namespace velmora::tool {

struct CRegisterDef {
    std::string Description;
    int IsDigital = 0;
    int Writable = 0;
    int RegID = 0;  // the plug-in's area number
    std::string RegName;
};

}  // namespace velmora::tool
