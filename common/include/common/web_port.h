#pragma once
// The web port of a runtime: the project's web-port choice (`WhichPort`), or
// the runtime profile's own port. Both programs use it, so the tool always
// reaches the runtime it starts.

namespace velmora {

// 81 for 1, 8080 for 2, 80 for every other choice.
int WebPortOfChoice(int whichPort);
// The port a runtime of this profile serves for the choice: the profile's
// WebServer/Port when it is 1 to 65535, else WebPortOfChoice.
int ServedWebPort(int whichPort);

}  // namespace velmora
