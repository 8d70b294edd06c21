#include "framework/string_table.h"

#include "framework/win_app.h"
#include "platform/wide_text.h"

std::string LoadResString(UINT id) {
    wchar_t text[1024];
    int n = LoadStringW(ResourceModule(), id, text, 1024);
    return n > 0 ? platform::Narrow(text, static_cast<size_t>(n)) : std::string();
}
