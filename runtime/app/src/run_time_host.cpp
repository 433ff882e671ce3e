/*
 * Builds the parts of the runtime in order of dependence and takes them down in reverse. The web
 * services are built on the manager, so they go before it, and the database worker stops last.
 */
#include "run_time_host.h"

#include "database/sqlite_access.h"
#include "manager/run_time_manager.h"
#include "run_time_starter.h"
#include "runtime/run_time_web_services.h"

namespace velmora {

CRunTimeHost::CRunTimeHost()
    : m_databaseWorker(ProcessDatabase()), m_manager(std::make_unique<CRunTimeManager>()) {
    m_databaseWorker.Start();
    m_webServices = std::make_unique<www::CRunTimeWebServices>(*m_manager);
    m_manager->SetWebThreadFactory(m_webServices->ThreadFactory());
}

CRunTimeHost::~CRunTimeHost() {
    Stop();
    m_webServices.reset();
    m_manager.reset();
    m_databaseWorker.Stop();
}

void CRunTimeHost::Start() {
    StartRunTime(m_manager);
    m_running = true;
}

void CRunTimeHost::Stop() {
    // The destructor calls Stop as well, so a repeated call must do nothing.
    if (!m_running) return;
    StopRunTime(*m_manager);
    m_running = false;
}

int CRunTimeHost::WebPort() const { return m_manager->WebPort(); }

void CRunTimeHost::SetShell(IRunTimeShell* shell) { m_manager->SetShell(shell); }

}  // namespace velmora
