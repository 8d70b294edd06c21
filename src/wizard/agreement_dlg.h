// The agreement page: the licence text from "agreement.txt" in the current
// folder, or in the setup's own folder when the current one has none,
// accepted with the frame's Yes button. It takes the picture's place.
#pragma once
#include <string>

#include "framework/dialog.h"

class CAgreementDlg : public CDialog {
public:
    explicit CAgreementDlg(CWnd* parent);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Shows the text from its top, nothing selected, and places and shows
    // the page at (4, 4) in the frame.
    BOOL OnInitDialog() override;

private:
    CEdit m_agreementEdit;
    std::string m_agreementText;
};

// The file's bytes as they are, no line ends or code page converted; empty
// when it can't be read.
std::string ReadAgreementText(const char* path);

// The agreement in the language whose code is languageCode:
// "agreement.CODE.txt" ("agreement.de.txt") when there is one, else
// "agreement.txt"; each by its bare name when the current folder holds it
// (or setupFolder is empty), else in setupFolder. The current folder's
// file of the language comes first, then setupFolder's, then the plain
// file of either.
std::string AgreementPath(const std::string& setupFolder, const std::string& languageCode = std::string());

// "agreement.CODE.txt" for the code; "agreement.txt" for an empty one.
std::string AgreementFileName(const std::string& languageCode);
