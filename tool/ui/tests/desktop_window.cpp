/*
 * Lets tests use the tool as a person at an X11 desktop would: menus go through wxWidgets, the
 * close request through plain Xlib. ClickMenuItem relies on MenuItemEnabled to bring the item's
 * state up to date first, and PressCloseBox looks its window up by caption with the two helpers,
 * over a display connection of its own. ShownPopupMenu pumps events while it waits, so it needs a
 * running application and the GUI thread.
 */
#include "desktop_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <filesystem>

#include "support/wx_test_app.h"

extern char** environ;

namespace velmora::tool::testing {
namespace {

// The UTF-8 caption of a window (_NET_WM_NAME, which holds any language's
// text, unlike WM_NAME).
std::string CaptionOf(Display* display, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string caption;
    // The length counts 32-bit units, so up to 4096 bytes of caption come back. A missing property
    // or one of another type leaves the caption empty.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 8)
        caption.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return caption;
}

// The managed window with this caption, from the window manager's client list.
Window ClientWindowNamed(Display* display, const std::string& caption) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window found = None;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_CLIENT_LIST", False), 0,
                           1024, False, XA_WINDOW, &type, &format, &count, &after, &data) != Success)
        return None;
    // Xlib hands out format 32 data as an array of C longs, even where a long has 64 bits, so the
    // cast to Window fits. With no such property the count is 0 and the loop does not run.
    const auto* windows = reinterpret_cast<const Window*>(data);
    for (unsigned long i = 0; i < count && found == None; ++i) {
        if (CaptionOf(display, windows[i]) == caption) found = windows[i];
    }
    if (data) XFree(data);
    return found;
}

}  // namespace

bool MenuItemEnabled(wxFrame& frame, int id) {
    wxMenu* menu = nullptr;
    const wxMenuItem* item = frame.GetMenuBar()->FindItem(id, &menu);
    if (!item || !menu) return false;
    menu->UpdateUI(&frame);  // what opening the menu does
    return item->IsEnabled();
}

bool ClickMenuItem(wxFrame& frame, int id) {
    if (!MenuItemEnabled(frame, id)) return false;
    wxMenu* menu = nullptr;
    const wxMenuItem* item = frame.GetMenuBar()->FindItem(id, &menu);
    // The event carries the state after the click: 1 for an unchecked item, 0 for a checked one,
    // and -1 for an item that cannot be checked.
    menu->SendEvent(id, item->IsCheckable() ? !item->IsChecked() : -1);
    return true;
}

std::vector<int> ShownPopupMenu(wxWindow& owner, const std::function<void()>& open) {
    std::vector<int> ids;
    bool seen = false;
    const auto record = [&](wxMenuEvent& event) {
        event.Skip();
        const wxMenu* menu = event.GetMenu();
        // Menus of the menu bar send this event too; only the first popup counts, so a submenu
        // opened later adds no ids.
        if (seen || !menu || menu->GetMenuBar()) return;
        seen = true;
        for (const wxMenuItem* item : menu->GetMenuItems()) ids.push_back(item->IsSeparator() ? 0 : item->GetId());
        // Queued, so Escape comes after this handler returns. Without it the popup would stay open
        // and hold up the test.
        owner.CallAfter([] { wxUIActionSimulator().Char(WXK_ESCAPE); });
    };
    owner.Bind(wxEVT_MENU_OPEN, record);
    open();
    velmora::testing::PumpUntil([&] { return seen; });  // on a busy desktop the click arrives late
    // Unbind finds the handler by the functor's address, so it needs the same `record` object. It
    // must go before the locals it refers to do.
    owner.Unbind(wxEVT_MENU_OPEN, record);
    return ids;
}

void PressCloseBox(wxTopLevelWindow& window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = ClientWindowNamed(display, window.GetTitle().utf8_string());
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // from a pager or the user's own action
    // The message goes to the root window, where the window manager picks it up. Nothing waits for
    // the close, so the caller must pump events before checking its effect.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    XCloseDisplay(display);
}

void SaveScreen(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(VELMORA_BIN_DIR).parent_path() / "screenshots";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string program = "import";
    std::string window = "-window";
    std::string root = "root";
    std::string file = (folder / (name + ".png")).string();
    char* argv[] = {program.data(), window.data(), root.data(), file.data(), nullptr};
    pid_t pid = -1;
    // Waiting keeps the test from changing the screen before the picture is taken. A program that
    // cannot be started leaves no picture and fails no test.
    if (posix_spawnp(&pid, "import", nullptr, nullptr, argv, environ) == 0) waitpid(pid, nullptr, 0);
}

}  // namespace velmora::tool::testing
