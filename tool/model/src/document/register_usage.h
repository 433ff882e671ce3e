#pragma once
// The register check run before every save and upload: each device's block
// sizes from the highest address in use, every device tag checked for
// duplicate and overlapping addresses, and the project's history flag.
namespace velmora::tool {

class CProjectModel;

// True when every check passed; sets each device's AI, AO, BI, BO and the
// project's SaveHistory.
bool ReportRegisterUsage(CProjectModel& model);

}  // namespace velmora::tool
