// The program group page: the group's name and the autostart and desktop
// shortcuts. It refuses to be left, by Next or Back, with a name that is too
// short, or whose folder would be a Startup folder or not below the programs
// folder; otherwise it saves all three.
#pragma once
#include <string>

#include "framework/dialog.h"

class CGroupDlg : public CDialog {
public:
    explicit CGroupDlg(CWnd* parent);

    // The leave check: shows string 23 or 24 and stays, or saves
    // groupName (trimmed), autoStart and desktopIcon and goes.
    bool DestroyWindow() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    CEdit m_groupEdit;
    int m_autoStart = 0;
    int m_desktopIcon = 0;
    std::string m_groupName;
};

// White space (space, tab, LF, VT, FF, CR) cut from both ends.
std::string TrimWhiteSpace(const std::string& text);

// Why a trimmed group name is refused: 0 when it is accepted, else the
// string id of the message. IDS_GROUP_TOO_SHORT: shorter than 3 bytes, or
// only "\" and "/". IDS_GROUP_RESERVED: the whole name equals the last part
// of a Startup folder path (ignoring case); or, below either programs
// folder, the folder the install would make of it (base/group_folder.h)
// is a Startup folder however spelt, the programs folder itself, or
// outside it. An empty (unreadable) folder path takes no part.
unsigned GroupNameProblem(const std::string& trimmedName, const std::string (&startupFolders)[2],
                          const std::string (&programsFolders)[2]);
