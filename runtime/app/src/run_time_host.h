#pragma once
// Everything the runtime program runs behind its shell: the database worker, the
// runtime manager and the web services, for the life of the program.
#include <memory>

#include "database/db_job_worker.h"
#include "run_time_control.h"

namespace velmora {

class CRunTimeManager;
class IRunTimeShell;
namespace www {
class CRunTimeWebServices;
}

class CRunTimeHost : public IRunTimeControl {
public:
    CRunTimeHost();
    // Stops the runtime when it still runs, then the database worker.
    ~CRunTimeHost() override;
    CRunTimeHost(const CRunTimeHost&) = delete;
    CRunTimeHost& operator=(const CRunTimeHost&) = delete;

    void Start() override;
    void Stop() override;
    int WebPort() const override;
    // The shell that receives the web commands, or none.
    void SetShell(IRunTimeShell* shell);

private:
    CDbJobWorker m_databaseWorker;
    std::unique_ptr<CRunTimeManager> m_manager;
    std::unique_ptr<www::CRunTimeWebServices> m_webServices;
    bool m_running = false;
};

}  // namespace velmora
