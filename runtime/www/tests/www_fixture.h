/*
 * Runs a real web server inside each test, so that requests travel over HTTP to the XML-DA methods
 * and end at a fake tag source the test controls. Setup fills a web root and the tags, registers
 * the methods in the form table, then starts the server and notes its port. Soap sends one
 * enveloped operation to that port, and Xml parses the answer for XPath checks. Tags may be
 * changed through the source while the server runs.
 */
#pragma once
// A web server with the XML-DA methods over the fake tag set, on a loopback port.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "fake_xml_da_source.h"
#include "http_client.h"
#include "soap_texts.h"
#include "web/web_server.h"
#include "xmlda/xml_da_methods.h"

namespace velmora::www::test {

class WwwServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id separates test programs running at once, the counter separates tests
        // within one program.
        m_root = std::filesystem::temp_directory_path() /
                 ("velmora-www-" + std::to_string(::getpid()) + "-" + std::to_string(++s_counter));
        std::filesystem::create_directories(m_root);
        WriteFile("login.html", "<html>login</html>");
        WriteFile("page.html", "<html>page</html>");
        WriteFile("logo.png", "PNGDATA");
        WriteFile("secret.HTM", "<html>secret</html>");
        AddStandardTags();
        DefineXmlDaMethods(m_forms, m_service);
        WebServerOptions options;
        // Port 0 lets the system choose a free port, so the real one is known only after Start.
        options.port = 0;
        options.portRetries = 0;
        options.bindAddress = "127.0.0.1";
        options.webRoot = m_root;
        options.maxBodyBytes = 64 * 1024;
        options.workerThreads = 16;
        options.isLoggedIn = [](const std::string& token) { return token == "live-token"; };
        AdjustOptions(options);
        m_server = std::make_unique<CWebServer>(m_forms, options);
        ASSERT_TRUE(m_server->Start());
        m_port = m_server->BoundPort();
        ASSERT_GT(m_port, 0);
    }

    // A test's own limits before the server starts.
    virtual void AdjustOptions(WebServerOptions&) {}

    void TearDown() override {
        // The server goes before its web root is deleted and before the members it was built on.
        m_server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    void WriteFile(const std::string& name, const std::string& text) {
        std::ofstream(m_root / name, std::ios::binary) << text;
    }

    void AddStandardTags() {
        m_source.SetTag("Modbus.Ch1.Dev1.Temp", MakeFloatTag(21.5));
        m_source.SetTag("Level", MakeWordTag(5));
        m_source.SetTag("Ölstand°", MakeWordTag(7));
        // The second argument is the quality: 0 is reported as bad.
        m_source.SetTag("Bad", MakeWordTag(0, 0));
    }

    // Posts an XML-DA operation to "/soap" with its SOAPAction.
    HttpReply Soap(const std::string& method, const std::string& inner) {
        return RawExchange(m_port, PostRequest("/soap", Envelope(inner), SoapActionHeader(method)));
    }

    // The reply body as a document; fails the test when it is not XML.
    static std::unique_ptr<pugi::xml_document> Xml(const HttpReply& reply) {
        auto document = std::make_unique<pugi::xml_document>();
        EXPECT_TRUE(document->load_string(reply.body.c_str())) << reply.raw;
        return document;
    }

    static inline std::atomic<int> s_counter{0};
    std::filesystem::path m_root;
    CFakeXmlDaSource m_source;
    std::atomic<uint32_t> m_tick{1000};
    // The clock reads m_tick through this, so m_tick stays declared before the service.
    CXmlDaService m_service{m_source, [this] { return m_tick.load(); }};
    CFormTable m_forms;
    std::unique_ptr<CWebServer> m_server;
    int m_port = 0;
};

}  // namespace velmora::www::test
