// The destination page: the install mode (current user or all users) and the
// destination folder, changed with a folder browser. The folder is taken at
// once when picked; the mode when the page is left, by Next or Back.
#pragma once
#include <windows.h>

#include <string>

#include "framework/dialog.h"

class CFolderDlg : public CDialog {
public:
    explicit CFolderDlg(CWnd* parent);

    // Saves the install mode into g_setup.allUsers; always leaves.
    bool DestroyWindow() override;

    // The browser's callback: opens it on g_setup.installDir, and keeps it
    // open with string 13 when a typed name is no folder.
    static int CALLBACK BrowseCallbackProc(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data);

protected:
    const MessageMap* GetMessageMap() const override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnBrowse();
    // A fresh install's default folder follows the mode (the person's
    // programs folder, or the program-files folder), until a folder of the
    // person's own choice has been taken. With both installations there,
    // the mode picks the one upgraded (TakeInstallationOfMode).
    void OnModeChanged();

private:
    // With both installations there, string 35 or 36: which one is
    // upgraded. Else string 19 when an earlier installation's folder still
    // holds the product, else the template's note.
    void UpdateFolderNote();

    std::string m_noteText;
    CStatic m_folderText;
    int m_installMode = -1;
};

// With both installations there (g_setup.bothInstallations): the one for
// all users (HKEY_LOCAL_MACHINE) or the person's own becomes the one worked
// on, with its folder and program group.
void TakeInstallationOfMode(bool allUsers);

// The number of files and folders in folder ("." and ".." not counted); 0
// when it can't be listed.
int CountFolderEntries(const std::string& folder);

// The destination for a folder picked in the browser: the folder itself when
// it holds Tavlo6.exe or is empty (or gone), else a "Tavelon 6" folder in it.
std::string DestinationFor(const std::string& picked);

// Whether folder holds the main program of version 4 or 5.
bool HoldsOldVersion(const std::string& folder);
