#pragma once
// What every shell (window or headless) does, on its own thread, with the
// requests posted through IRunTimeShell.
#include <filesystem>

namespace velmora {

enum class ShellNext { kKeepRunning, kQuit };

// SetCommand's action: 0 quit; 1 reboot the host; 2 delete Accepter.xml; 3 copy
// www/Accepter.xml over Accepter.xml and quit (nothing when it is missing);
// 6 copy Accepter.xml to www/Accepter.xml; anything else nothing. Accepter.xml
// lies in the upload folder, www/ in the program folder. Quitting is left to
// the caller: the answer says whether to take the quit path.
ShellNext RunWebCommand(int action, const std::filesystem::path& programFolder);
// Gives the host adapter 1's pending network settings.
void ApplyPendingNetwork();

}  // namespace velmora
