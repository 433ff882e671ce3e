#pragma once
// The bodies of the administration methods: each reads its request (already
// parsed, empty when unreadable) and answers the reply text.
#include <string>

#include "manager/run_time_manager.h"
#include "xmlda/soap_request.h"

namespace velmora::www {

using AdminBody = std::string (*)(CRunTimeManager& manager, const CSoapRequest& request);
// A body that reads the request's text itself.
using AdminTextBody = std::string (*)(CRunTimeManager& manager, const std::string& text);

// The project file named by the tool's recent file list.
std::string GetConfig(CRunTimeManager& manager, const CSoapRequest& request);
std::string GetConfigFile(CRunTimeManager& manager, const CSoapRequest& request);
// Writes the address into the project file's root attribute GatewayIP.
void RewriteGatewayIp(const std::string& ip);

// Frames, tags, firmware, memory, clock, commands.
std::string GetAlarmList(CRunTimeManager& manager, const CSoapRequest& request);
std::string GetSMSList(CRunTimeManager& manager, const CSoapRequest& request);
std::string GetVars(CRunTimeManager& manager, const CSoapRequest& request);
std::string GetFirmWareInfo(CRunTimeManager& manager, const CSoapRequest& request);
std::string GetMemoryInfo(CRunTimeManager& manager, const CSoapRequest& request);
std::string GetSystemTime(CRunTimeManager& manager, const CSoapRequest& request);
std::string SetSystemTime(CRunTimeManager& manager, const CSoapRequest& request);
std::string SetCommand(CRunTimeManager& manager, const CSoapRequest& request);
std::string GetBrowseList(CRunTimeManager& manager, const CSoapRequest& request);

// Network and serial settings.
// Answers the request's own text with the entries added.
std::string GetParameter(CRunTimeManager& manager, const std::string& text);
std::string SetParameter(CRunTimeManager& manager, const CSoapRequest& request);
std::string GetSerialPortParameter(CRunTimeManager& manager, const CSoapRequest& request);
std::string SetSerialPortParameter(CRunTimeManager& manager, const CSoapRequest& request);
std::string GetNetWorkParameter(CRunTimeManager& manager, const CSoapRequest& request);
std::string SetNetWorkParameter(CRunTimeManager& manager, const CSoapRequest& request);

// History.
std::string GetHistoryList(CRunTimeManager& manager, const CSoapRequest& request);
std::string DeleteHistoryList(CRunTimeManager& manager, const CSoapRequest& request);
std::string DeleteAllHistory(CRunTimeManager& manager, const CSoapRequest& request);

}  // namespace velmora::www
