#pragma once
// The web port of a runtime: the project's web-port choice (`WhichPort`), or
// the runtime profile's own port. Both programs use it, so the tool always
// reaches the runtime it starts. A runtime whose asked port is taken serves
// another one and records it beside its profile for the tool.
#include <filesystem>

namespace velmora {

// 81 for 1, 8080 for 2, 80 for every other choice.
int WebPortOfChoice(int whichPort);
// The port a runtime of this profile serves for the choice: the profile's
// WebServer/Port when it is 1 to 65535, else WebPortOfChoice.
int ServedWebPort(int whichPort);

// The record of the port the running runtime of this profile really serves,
// beside its profile.
std::filesystem::path ServedWebPortRecord();
// The runtime: the port its web server bound (false when it cannot be written),
// and the record removed again when it stops serving.
bool RecordServedWebPort(int port);
void RemoveServedWebPortRecord();
// The port the runtime of this profile serves now: the recorded one while the
// process that recorded it runs, else ServedWebPort(whichPort).
int LocalRunTimeWebPort(int whichPort);

}  // namespace velmora
