#pragma once
// Binds the eight XML-DA operations into the form table.
#include "web/form_table.h"
#include "xmlda/xml_da_service.h"

namespace velmora::www {

// Each method reads its request text (SOAP prefixes rewritten), runs the
// operation and sends the reply; an unreadable request gets a SOAP fault.
void DefineXmlDaMethods(CFormTable& forms, CXmlDaService& service);

}  // namespace velmora::www
