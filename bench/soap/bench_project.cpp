/*
 * Generates project text of a chosen size and serves it over XML-DA inside the benchmark's own
 * process. The text goes through a temporary file into the manager; the data source, the service
 * and the web server are then built in that order, each on the one before. An empty m_server means
 * that the start failed.
 */
#include "bench_project.h"

#include <unistd.h>

#include <fstream>

namespace velmora::bench {
namespace {

// Overrides what would tie a run to the machine, a fixed port above all, and leaves the caller's
// other options as they are.
www::WebServerOptions OnLoopback(www::WebServerOptions options) {
    options.port = 0;
    options.portRetries = 0;
    options.bindAddress = "127.0.0.1";
    options.webRoot = "/nonexistent";
    return options;
}

}  // namespace

// The device tags number channels * devices * tags, so 10, 10 and 1000 give 100,000, with names
// counted from 0 at each level.
std::string GeneratedProject(int channels, int devices, int tags, int memoryTags) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<KVZ Version=\"1\" Port=\"0\" WhichPort=\"2\">"
                      "<Driver Name=\"Drv\" PluginName=\"not-loaded\" PluginType=\"1\"><Channels>";
    for (int c = 0; c < channels; ++c) {
        xml += "<Channel Name=\"C" + std::to_string(c) + "\" IP=\"127.0.0.1\" Port=\"1\"><Devices>";
        for (int d = 0; d < devices; ++d) {
            xml += "<Device DeviceID=\"1\" AO=\"65535\" Name=\"D" + std::to_string(d) + "\"><Tags>";
            for (int t = 0; t < tags; ++t) {
                // Keeps addresses within 1 to 65535: tag 65534 gets 65535 and tag 65535 starts
                // again at 1.
                xml += "<Tag ItemID=\"T" + std::to_string(t) + "\" DataType=\"2\" ModbusType=\"3\" ModbusAddr=\"" +
                       std::to_string(t % 65535 + 1) + "\" Description=\"bench\"/>";
            }
            xml += "</Tags><Groups/></Device>";
        }
        xml += "</Devices></Channel>";
    }
    xml += "</Channels></Driver><Vars>";
    for (int m = 0; m < memoryTags; ++m) {
        xml += "<Tag ItemID=\"M" + std::to_string(m) + "\" DataType=\"2\" Value=\"" + std::to_string(m % 65536) +
               "\" ModbusID=\"9\" ModbusType=\"3\" ModbusAddr=\"1\"/>";
    }
    return xml + "</Vars><JSs/></KVZ>";
}

CBenchRunTime::CBenchRunTime(const std::string& projectXml, www::WebServerOptions options)
    : m_file(std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(::getpid()) + ".zvp")) {
    // The temporary stream closes at the end of this statement, so the whole text is in the file
    // before it is loaded.
    std::ofstream(m_file, std::ios::binary) << projectXml;
    m_manager.LoadProject(m_file);
    m_source = std::make_unique<www::CRunTimeXmlDaSource>(m_manager);
    m_service = std::make_unique<www::CXmlDaService>(*m_source);
    www::DefineXmlDaMethods(m_forms, *m_service);
    m_server = std::make_unique<www::CWebServer>(m_forms, OnLoopback(std::move(options)));
    if (!m_server->Start()) m_server.reset();
}

CBenchRunTime::~CBenchRunTime() {
    // The server goes first, while the service and the manager behind it still exist.
    m_server.reset();
    // With an error code remove reports failure without throwing, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::remove(m_file, ignored);
}

}  // namespace velmora::bench
