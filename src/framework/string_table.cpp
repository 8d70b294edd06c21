#include "framework/string_table.h"

#include "framework/win_app.h"

std::string LoadResString(UINT id) {
    char text[1024];
    int n = LoadStringA(ResourceModule(), id, text, sizeof text);
    return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}
