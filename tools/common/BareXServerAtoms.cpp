#include "BareXServerAtoms.h"

#include <cstdlib>
#include <initializer_list>

#include <dlfcn.h>

void createWindowManagerAtomsOnBareXServer()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    // libX11 is loaded by name so that this needs no X headers or link flags.
    auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr)
        return;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
    if (openDisplay == nullptr || internAtom == nullptr)
        return;

    // The connection stays open for the life of the process: it is kept
    // here, so that leak checkers see it still referenced.
    static void* keptOpen = nullptr;

    if (keptOpen != nullptr)
        return;

    keptOpen = openDisplay (nullptr);

    if (auto* display = keptOpen)
        for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                  "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                  "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL",
                                  "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_STATE_SKIP_TASKBAR",
                                  "_NET_WM_STATE_ABOVE", "_NET_WM_NAME", "_NET_WM_ICON",
                                  "_MOTIF_WM_HINTS", "_NET_FRAME_EXTENTS", "_NET_WORKAREA" })
            internAtom (display, name, 0);
}
