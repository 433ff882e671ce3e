/*
 * Builds the main window's menu bar and later exchanges its recent-file entries. BuildMainMenu
 * turns tables of command id, text id and item kind into menus through BuildMenu. Texts are looked
 * up while building, so a bar keeps the language it was built in and a language change needs a new
 * one. A new bar holds a single placeholder where the recent files go, so FillRecentFiles has to
 * run on it afterwards to show the list. The recent files use consecutive ids from
 * ID_FILE_MRU_FILE1.
 */
#include "frame/main_menu.h"

#include "app/ui_strings.h"
#include "document/recent_files.h"
#include "frame/command_ids.h"

namespace velmora::tool {
namespace {

// One row of a menu table. A row {0, 0} gives a separator, for which text and kind are not read.
struct MenuEntry {
    int id;  // 0 for a separator
    int text;
    // A command that shows a tick needs wxITEM_CHECK: wxWidgets does not allow Check() on a normal
    // item.
    wxItemKind kind = wxITEM_NORMAL;
};

// Appends the entries in table order. The menu belongs to the caller until a menu bar takes it
// over in Append.
wxMenu* BuildMenu(std::initializer_list<MenuEntry> entries) {
    auto* menu = new wxMenu;
    for (const MenuEntry& entry : entries) {
        if (entry.id == 0)
            menu->AppendSeparator();
        else
            menu->Append(entry.id, UiText(entry.text), wxString(), entry.kind);
    }
    return menu;
}

}  // namespace

// The caller owns the bar until it is handed to a frame, which then deletes it together with its
// menus.
wxMenuBar* BuildMainMenu() {
    auto* bar = new wxMenuBar;
    // The recent-file entry must not become the first item of this menu, because FillRecentFiles
    // takes position 0 for "not found". Here it stands at position 5, after four commands and a
    // separator.
    bar->Append(BuildMenu({{ID_FILE_NEW, IDS_MENU_NEW},
                           {ID_FILE_OPEN, IDS_MENU_OPEN},
                           {ID_FILE_SAVE, IDS_MENU_SAVE},
                           {ID_FILE_SAVE_AS, IDS_MENU_SAVE_AS},
                           {0, 0},
                           {ID_FILE_MRU_FILE1, IDS_MENU_RECENT_FILE},
                           {0, 0},
                           {ID_APP_EXIT, IDS_MENU_EXIT}}),
                UiText(IDS_MENU_FILE));
    bar->Append(BuildMenu({{ID_EDIT_CUT, IDS_MENU_CUT},
                           {ID_EDIT_COPY, IDS_MENU_COPY},
                           {ID_EDIT_PASTE, IDS_MENU_PASTE},
                           {ID_EDIT_DELETE, IDS_MENU_DELETE},
                           {0, 0},
                           {ID_EDIT_SELECT_ALL, IDS_MENU_SELECT_ALL},
                           {0, 0},
                           {ID_NODE_PROPERTIES, IDS_MENU_PROPERTIES}}),
                UiText(IDS_MENU_EDIT));
    bar->Append(BuildMenu({{ID_CLEAR_MESSAGES, IDS_MENU_CLEAR_MESSAGES},
                           {ID_LOG_ERRORS_ONLY, IDS_MENU_LOG_ERRORS_ONLY, wxITEM_CHECK},
                           {ID_SAVE_LOG, IDS_MENU_SAVE_LOG},
                           {0, 0},
                           {ID_TAG_SHOW_FRAME, IDS_TAG_MENU_SHOW_FRAME, wxITEM_CHECK},
                           {ID_TAG_UPDATE_INTERVAL, IDS_TAG_MENU_UPDATE_INTERVAL}}),
                UiText(IDS_MENU_VIEW));
    bar->Append(BuildMenu({{ID_NEW_DRIVER, IDS_MENU_NEW_DRIVER},
                           {ID_NEW_CHANNEL, IDS_MENU_NEW_CHANNEL},
                           {ID_NEW_DEVICE, IDS_MENU_NEW_DEVICE},
                           {ID_NEW_GROUP, IDS_MENU_NEW_GROUP},
                           {ID_TAG_NEW, IDS_TAG_MENU_NEW},
                           {0, 0},
                           {ID_CHANNEL_EXPORT, IDS_MENU_CHANNEL_EXPORT},
                           {0, 0},
                           {ID_TAG_EXPORT, IDS_TAG_MENU_EXPORT},
                           {ID_TAG_IMPORT, IDS_TAG_MENU_IMPORT},
                           {0, 0},
                           {ID_SORT_REGISTER_ADDRESS, IDS_MENU_SORT_REGISTER_ADDRESS}}),
                UiText(IDS_MENU_PROJECT));
    bar->Append(BuildMenu({{ID_MODBUS_TCP, IDS_MENU_MODBUS_TCP},
                           {ID_MODBUS_RTU1, IDS_MENU_MODBUS_RTU1, wxITEM_CHECK},
                           {ID_MODBUS_RTU2, IDS_MENU_MODBUS_RTU2, wxITEM_CHECK},
                           {ID_MODBUS_RTU3, IDS_MENU_MODBUS_RTU3, wxITEM_CHECK},
                           {ID_WEB_SERVER, IDS_MENU_WEB_SERVER},
                           {0, 0},
                           {ID_LANGUAGE, IDS_MENU_LANGUAGE},
                           {0, 0},
                           {ID_JS_SCRIPT_EDITOR, IDS_JS_MENU_EDITOR},
                           {ID_INTERNAL_TAG, IDS_MENU_INTERNAL_TAG}}),
                UiText(IDS_MENU_SETTING));
    bar->Append(BuildMenu({{ID_GATEWAY_DOWNLOAD, IDS_MENU_DOWNLOAD},
                           {ID_GATEWAY_UPLOAD, IDS_MENU_UPLOAD},
                           {0, 0},
                           {ID_GATEWAY_SETTING, IDS_MENU_GATEWAY_SETTING}}),
                UiText(IDS_MENU_GATEWAY));
    // Alternatives such as local PC and remote gateway are check items, not radio items, so the
    // menu does not keep them exclusive; the code that sets the ticks has to.
    bar->Append(BuildMenu({{ID_START_MONITOR, IDS_MENU_START_MONITOR},
                           {ID_STOP_MONITOR, IDS_MENU_STOP_MONITOR},
                           {0, 0},
                           {ID_LOCAL_PC, IDS_MENU_LOCAL_PC, wxITEM_CHECK},
                           {ID_REMOTE_GATEWAY, IDS_MENU_REMOTE_GATEWAY, wxITEM_CHECK},
                           {0, 0},
                           {ID_SHOW_HEX, IDS_MENU_SHOW_HEX, wxITEM_CHECK},
                           {ID_SHOW_ASCII, IDS_MENU_SHOW_ASCII, wxITEM_CHECK},
                           {0, 0},
                           {ID_BAD_VALUE_UNCHANGED, IDS_MENU_BAD_VALUE_UNCHANGED, wxITEM_CHECK},
                           {ID_BAD_VALUE_RESET, IDS_MENU_BAD_VALUE_RESET, wxITEM_CHECK},
                           {0, 0},
                           {ID_BIG_ENDIAN, IDS_MENU_BIG_ENDIAN, wxITEM_CHECK},
                           {ID_LITTLE_ENDIAN, IDS_MENU_LITTLE_ENDIAN, wxITEM_CHECK},
                           {ID_FLOAT_TO_LONG, IDS_MENU_FLOAT_TO_LONG, wxITEM_CHECK}}),
                UiText(IDS_MENU_MONITOR));
    bar->Append(BuildMenu({{ID_HELP_CONTENTS, IDS_MENU_HELP_CONTENTS},
                           {ID_HELP_RELEASE_NOTE, IDS_MENU_RELEASE_NOTE},
                           {ID_HELP_COMM_MANUAL, IDS_MENU_COMM_MANUAL},
                           {0, 0},
                           {ID_APP_ABOUT, IDS_MENU_ABOUT}}),
                UiText(IDS_MENU_HELP));
    return bar;
}

void FillRecentFiles(wxMenuBar& bar, const std::vector<std::string>& files) {
    wxMenu* file = nullptr;
    // The File menu is found by the id of Exit, which does not depend on the language or on the
    // order of the menus.
    if (!bar.FindItem(ID_APP_EXIT, &file) || !file) return;
    std::size_t position = 0;
    // Goes through the whole id range, since an earlier call may have left more entries than there
    // are files now.
    for (int id = ID_FILE_MRU_FILE1; id < ID_FILE_MRU_FILE1 + kRecentFileCount; ++id) {
        std::size_t at = 0;
        if (wxMenuItem* item = file->FindChildItem(id, &at)) {
            // The first hit fixes the place. Later entries move up as each one is destroyed, so
            // three entries starting at position 5 are all found at 5.
            if (position == 0) position = at;
            // Destroy also deletes the item, while Remove would only detach it and leave it to the
            // caller.
            file->Destroy(item);
        }
    }
    if (position == 0) return;  // the menu has no place for them
    if (files.empty()) {
        // The disabled placeholder takes the first id of the range, so the next call can find the
        // place again.
        file->Insert(position, ID_FILE_MRU_FILE1, UiText(IDS_MENU_RECENT_FILE))->Enable(false);
        return;
    }
    // Files beyond the id range are left out: the loop above would not remove their entries on the
    // next call.
    for (std::size_t i = 0; i < files.size() && i < static_cast<std::size_t>(kRecentFileCount); ++i) {
        wxString name = wxString::FromUTF8(files[i]);
        // A single & marks the access key in a label, so "R&D.xml" has to become "R&&D.xml" to be
        // shown as written.
        name.Replace("&", "&&");
        // The number is put in front after the doubling, so its & still works: the first file gets
        // "&1 " and the access key 1.
        const wxString label = wxString::Format("&%zu ", i + 1) + name;
        file->Insert(position + i, ID_FILE_MRU_FILE1 + static_cast<int>(i), label);
    }
}

}  // namespace velmora::tool
