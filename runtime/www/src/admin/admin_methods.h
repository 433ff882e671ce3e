#pragma once
// Binds the administration methods into the form table.
#include "manager/run_time_manager.h"
#include "web/form_table.h"

namespace velmora::www {

// Each method reads its request text as it is (no prefix rewrite; an
// unreadable request reads as empty) and sends its reply. The methods that
// change the host, the clock, the project, the history or the runtime's life
// answer clients outside the admin client list with a SOAP fault.
void DefineAdminMethods(CFormTable& forms, CRunTimeManager& manager);

}  // namespace velmora::www
