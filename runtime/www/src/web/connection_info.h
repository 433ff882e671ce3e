#pragma once
// civetweb hands out a connection's request info (its client address and
// port) only once a request has come in; a connection that sends nothing has
// them filled in already. The info sits in the connection beside its user
// data, which finds it.
struct mg_connection;
struct mg_request_info;

namespace velmora::www {

// The request info of the connection whose user data has been set to the
// marker (mg_set_user_connection_data); null when it is not found.
const mg_request_info* FindConnectionInfo(const mg_connection* connection, const void* marker);

}  // namespace velmora::www
