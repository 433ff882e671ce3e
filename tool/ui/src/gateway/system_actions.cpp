/*
 * Turns a button and the service mode into a fixed record: the action number to send, the question
 * to ask first, the two log texts and whether a reboot follows. It sends nothing itself, so the
 * caller must carry out each part.
 */
#include "gateway/system_actions.h"

#include "app/ui_strings.h"

namespace velmora::tool {

namespace {
// Shared by the reboot button and by the reboot that follows another action; it asks no question.
constexpr SystemAction kReboot{1, 0, IDS_REBOOT_OK, IDS_REBOOT_FAILED, false};
}

SystemAction SystemActionOf(SystemButton button, bool serviceMode) {
    switch (button) {
    case SystemButton::kReboot: return kReboot;
    case SystemButton::kDelete:
        // Outside the service mode this asks and then sends 2; in it, 4 goes out unasked and the
        // reboot's 1 follows.
        return serviceMode ? SystemAction{4, 0, IDS_CLOSE_ASYNC_OK, IDS_CLOSE_ASYNC_FAILED, true}
                           : SystemAction{2, IDS_ASK_DELETE_CONFIG, IDS_DELETE_CONFIG_OK, IDS_DELETE_CONFIG_FAILED, false};
    case SystemButton::kRecover:
        return serviceMode ? SystemAction{5, 0, IDS_OPEN_ASYNC_OK, IDS_OPEN_ASYNC_FAILED, true}
                           : SystemAction{3, IDS_ASK_RECOVER_CONFIG, IDS_RECOVER_CONFIG_OK, IDS_RECOVER_CONFIG_FAILED,
                                          false};
    case SystemButton::kBackup:
        // Both modes send 6; the service mode only drops the question.
        return {6, serviceMode ? 0 : IDS_ASK_BACKUP_CONFIG, IDS_BACKUP_CONFIG_OK, IDS_BACKUP_CONFIG_FAILED, false};
    }
    return kReboot;
}

wxString SystemButtonLabel(SystemButton button, bool serviceMode) {
    switch (button) {
    case SystemButton::kBackup: return UiLabel("Backup Config File");
    case SystemButton::kDelete: return UiLabel(serviceMode ? "Close ActiveAysnc" : "Delete Config File");
    case SystemButton::kReboot: return UiLabel("Reboot GateWay");
    case SystemButton::kRecover: return UiLabel(serviceMode ? "Open ActiveAysnc" : "Recover Config File");
    }
    return {};
}

}  // namespace velmora::tool
