#include "install/link_settings.h"

#include <objbase.h>
#include <objidl.h>

#include <string>

#include "platform/handles.h"

namespace {

// Longer than any path a link can carry, and than the description the
// shell's properties allow.
constexpr int kTextChars = 1024;

// The link's settings as text: each field on a line of its own, the texts
// cut at the buffer's end (a longer one never comes from this program, so
// a cut one can only differ).
bool ReadSettings(IShellLinkW* link, std::wstring* settings) {
    wchar_t text[kTextChars];
    auto add = [&](HRESULT hr) {
        if (FAILED(hr)) return false;
        text[kTextChars - 1] = L'\0';
        settings->append(text);
        settings->push_back(L'\n');
        return true;
    };
    text[0] = L'\0';
    if (!add(link->GetPath(text, kTextChars, nullptr, SLGP_RAWPATH))) return false;
    // The path the shell follows: that of the link's item list.
    LPITEMIDLIST items = nullptr;
    wchar_t followed[MAX_PATH] = L"";
    if (SUCCEEDED(link->GetIDList(&items)) && items != nullptr) {
        SHGetPathFromIDListW(items, followed);
        CoTaskMemFree(items);
    }
    settings->append(followed);
    settings->push_back(L'\n');
    text[0] = L'\0';
    if (!add(link->GetArguments(text, kTextChars))) return false;
    text[0] = L'\0';
    if (!add(link->GetWorkingDirectory(text, kTextChars))) return false;
    text[0] = L'\0';
    if (!add(link->GetDescription(text, kTextChars))) return false;
    int icon = 0;
    text[0] = L'\0';
    if (!add(link->GetIconLocation(text, kTextChars, &icon))) return false;
    int show = 0;
    WORD key = 0;
    if (FAILED(link->GetShowCmd(&show)) || FAILED(link->GetHotkey(&key))) return false;
    settings->append(std::to_wstring(icon) + L'\n' + std::to_wstring(show) + L'\n' + std::to_wstring(key));
    return true;
}

}  // namespace

bool LinkSettingsMatch(IShellLinkW* wanted, const wchar_t* linkPath) {
    const DWORD attributes = GetFileAttributesW(linkPath);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    platform::ComPtr<IShellLinkW> saved;
    platform::ComPtr<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                saved.receive())) ||
        FAILED(saved->QueryInterface(IID_IPersistFile, file.receive())) ||
        FAILED(file->Load(linkPath, STGM_READ)))
        return false;
    std::wstring want, have;
    return ReadSettings(wanted, &want) && ReadSettings(saved.get(), &have) && want == have;
}
