#include "loader/window_calls.h"

#include "platform/system_library.h"

namespace loader {

namespace {

// By its full path in the system folder, on every system (also where the
// search flags are missing and the download's own folder would be
// searched first).
HMODULE LoadFromSystem(const char* name) { return platform::LoadSystemLibrary(name).release(); }

template <typename Call>
bool Take(HMODULE library, const char* name, Call* call) {
    *call = reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return *call != nullptr;
}

}  // namespace

const WindowCalls* LoadWindowCalls() {
    // Loaded once per process; the libraries stay until it ends.
    static WindowCalls calls;
    static int state = 0;  // 0 not tried, 1 loaded, 2 unavailable
    if (state == 0) {
        state = 2;
        HMODULE user32 = LoadFromSystem("user32.dll");
        HMODULE gdi32 = LoadFromSystem("gdi32.dll");
        if (!user32 || !gdi32) return nullptr;
        bool ok = true;
#define LOADER_TAKE_USER32(name) ok = Take(user32, #name, &calls.name) && ok;
#define LOADER_TAKE_GDI32(name) ok = Take(gdi32, #name, &calls.name) && ok;
        LOADER_USER32_CALLS(LOADER_TAKE_USER32)
        LOADER_GDI32_CALLS(LOADER_TAKE_GDI32)
#undef LOADER_TAKE_USER32
#undef LOADER_TAKE_GDI32
        if (ok) state = 1;
    }
    return state == 1 ? &calls : nullptr;
}

}  // namespace loader
