#pragma once
// Generated projects, and a runtime manager on one serving XML-DA on a loopback
// port through the same web server and methods as the runtime program.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "manager/run_time_manager.h"
#include "runtime/run_time_xml_da_source.h"
#include "web/web_server.h"
#include "xmlda/xml_da_methods.h"

namespace velmora::bench {

// One driver whose plug-in is not loaded (nothing polls), `channels` x
// `devices` devices of `tags` Word tags each, named "Drv.C<c>.D<d>.T<t>", and
// `memoryTags` Word memory tags "M<n>".
std::string GeneratedProject(int channels, int devices, int tags, int memoryTags);

class CBenchRunTime {
public:
    // Loads the project text; false from Started() when it or the server failed.
    explicit CBenchRunTime(const std::string& projectXml, www::WebServerOptions options = {});
    ~CBenchRunTime();
    bool Started() const { return m_server && m_server->BoundPort() > 0; }
    int Port() const { return m_server->BoundPort(); }
    CRunTimeManager& Manager() { return m_manager; }

private:
    std::filesystem::path m_file;
    CRunTimeManager m_manager;
    std::unique_ptr<www::CRunTimeXmlDaSource> m_source;
    std::unique_ptr<www::CXmlDaService> m_service;
    www::CFormTable m_forms;
    std::unique_ptr<www::CWebServer> m_server;
};

}  // namespace velmora::bench
