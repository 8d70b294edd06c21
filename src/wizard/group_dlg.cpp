/*
 * Moves the group name and two shortcut choices from g_setup into the page's controls, and back
 * when the page is left. Leaving reads the controls, trims the name, fetches the Startup and
 * Programs folder paths from the registry and has GroupNameProblem judge the name against them.
 * Only a result of 0 lets the values reach g_setup and the window close, so a refusal leaves
 * g_setup as it was.
 */
#include "wizard/group_dlg.h"

#include <windows.h>

#include "base/group_folder.h"
#include "base/product.h"
#include "base/setup_state.h"
#include "framework/message_box.h"
#include "framework/string_table.h"
#include "platform/path_containment.h"
#include "platform/registry_access.h"
#include "resources/resource.h"
#include "platform/letter_case.h"

namespace {

constexpr char kWhiteSpace[] = " \t\n\v\f\r";
constexpr size_t kMinNameChars = 3;

// Characters, not bytes: each UTF-8 sequence counts once.
size_t CharacterCount(const std::string& text) {
    // UTF-8 continuation bytes have 10 as their top bits and are skipped: "éa" is three bytes (C3
    // A9 61) but counts as 2, so it is too short.
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

std::string LastPathPart(const std::string& path) {
    // A path that ends with a backslash gives an empty part, which no name reaching the comparison
    // can equal.
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CGroupDlg::CGroupDlg(CWnd* parent) : CDialog(IDD_GROUP, parent) {}

void CGroupDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_GROUP_NAME, m_groupEdit);
    DDX_Check(pDX, IDC_AUTOSTART, m_autoStart);
    DDX_Check(pDX, IDC_DESKTOP_ICON, m_desktopIcon);
    DDX_Text(pDX, IDC_GROUP_NAME, m_groupName);
}

BOOL CGroupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_autoStart = g_setup.autoStart ? 1 : 0;
    m_desktopIcon = g_setup.desktopIcon ? 1 : 0;
    m_groupName = g_setup.groupName;
    UpdateData(false);
    return TRUE;
}

bool CGroupDlg::DestroyWindow() {
    if (!UpdateData(true)) return false;
    m_groupName = TrimWhiteSpace(m_groupName);
    // Index 0 is the current user's folder and index 1 the one for all users; an unreadable one
    // mustn't stop the other from being checked.
    const std::string startupFolders[2] = {
        ReadRegString(HKEY_CURRENT_USER, product::kShellFoldersKey, product::kUserStartup),
        ReadRegString(HKEY_LOCAL_MACHINE, product::kShellFoldersKey, product::kCommonStartup),
    };
    const std::string programsFolders[2] = {
        ReadRegString(HKEY_CURRENT_USER, product::kShellFoldersKey, product::kUserPrograms),
        ReadRegString(HKEY_LOCAL_MACHINE, product::kShellFoldersKey, product::kCommonPrograms),
    };
    const unsigned problem = GroupNameProblem(m_groupName, startupFolders, programsFolders);
    if (problem != 0) {
        AppMessageBox(LoadResString(problem), MB_OK);
        return false;
    }
    g_setup.autoStart = m_autoStart != 0;
    g_setup.desktopIcon = m_desktopIcon != 0;
    g_setup.groupName = m_groupName;
    return CDialog::DestroyWindow();
}

std::string TrimWhiteSpace(const std::string& text) {
    const size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string::npos) return std::string();
    // Can't fail here, as a character to keep was found above. For "  Tools " first is 2 and last
    // is 6, so 5 characters are kept.
    const size_t last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

unsigned GroupNameProblem(const std::string& trimmedName, const std::string (&startupFolders)[2],
                          const std::string (&programsFolders)[2]) {
    if (CharacterCount(trimmedName) < kMinNameChars) return IDS_GROUP_TOO_SHORT;
    // Only separators: no folder of its own, however many there are.
    if (GroupNameAsUsed(trimmedName).empty()) return IDS_GROUP_TOO_SHORT;
    const std::string name = platform::LowerText(trimmedName);
    for (const std::string& folder : startupFolders) {
        // An unreadable value is empty, and no accepted name is.
        if (name == platform::LowerText(LastPathPart(folder))) return IDS_GROUP_RESERVED;
    }
    // The install trims the name further and resolves it below the programs
    // folder in use ("Startup\", "/Startup", "Startup." and "x\..\Startup"
    // all make the Startup folder). Either programs folder may be the one,
    // as the install mode decides.
    for (const std::string& programs : programsFolders) {
        if (programs.empty()) continue;
        // Takes the name as typed, not the lower-case copy, which serves only the comparison
        // above.
        const std::string group = GroupFolderOf(programs, trimmedName);
        if (group.empty()) return IDS_GROUP_RESERVED;  // outside, or the programs folder itself
        for (const std::string& startup : startupFolders) {
            if (startup.empty()) continue;
            // Being the folder or inside it, yet not inside it, leaves only the same folder. A
            // group in a subfolder of Startup therefore passes this test.
            if (platform::IsFolderOrInside(group, startup) && !platform::IsInsideFolder(group, startup))
                return IDS_GROUP_RESERVED;
        }
    }
    return 0;
}
