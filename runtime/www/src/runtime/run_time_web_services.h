#pragma once
// The runtime's web services for the whole life of the program: the XML-DA
// service (its subscriptions outlive a restart of the runtime), the web users
// and their sessions, the method table, and the web server threads the runtime
// manager starts and stops.
#include <memory>

#include "manager/run_time_manager.h"
#include "runtime/run_time_xml_da_source.h"
#include "users/user_store.h"
#include "users/web_login.h"
#include "web/form_table.h"
#include "xmlda/xml_da_service.h"

namespace velmora::www {

class CRunTimeWebServices {
public:
    explicit CRunTimeWebServices(CRunTimeManager& manager);
    CRunTimeWebServices(const CRunTimeWebServices&) = delete;
    CRunTimeWebServices& operator=(const CRunTimeWebServices&) = delete;

    // For CRunTimeManager::SetWebThreadFactory; the threads it makes use this
    // object, which must outlive them.
    CRunTimeManager::WebThreadFactory ThreadFactory();

private:
    std::unique_ptr<IWebServerThread> NewWebThread(int port);

    CRunTimeXmlDaSource m_source;
    CXmlDaService m_service;
    CUserStore m_users;
    CWebLogin m_login;
    CFormTable m_forms;
};

}  // namespace velmora::www
