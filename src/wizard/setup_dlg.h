// The wizard frame through which an interactive install is done: a picture,
// one page at a time beside it, and the Back, Next and Cancel buttons. It
// walks the pages welcome, agreement, destination, group and ready (index 0
// to 4), runs the install sequence from the ready page (index 5: finished,
// the Finish button shown) and ends on Finish (index 6) or a confirmed
// Cancel. What installing means is the caller's: the frame runs the work
// it is given, on a thread of its own while the window stays responsive and
// shows its progress, and knows nothing of placement.
#pragma once
#include <memory>
#include <string>

#include "framework/dialog.h"
#include "platform/handles.h"
#include "wizard/install_thread.h"
#include "wizard/side_picture.h"
#include "wizard/progress_view.h"

// The frame's Next and Cancel captions as its template gives them, read
// when it opens; process-wide objects built at start.
extern std::string nextButtonText;
extern std::string cancelButtonText;

class CSetupDlg : public CDialog {
public:
    explicit CSetupDlg(InstallWork installWork);
    ~CSetupDlg() override;
    // DoModal: IDOK when the install has been done and Finish pressed;
    // IDCANCEL after a confirmed Cancel, with nothing installed.

protected:
    const MessageMap* GetMessageMap() const override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // The step: leaves the shown page and shows the next one, runs the
    // install, or ends the wizard on Finish.
    void OnOK() override;
    // Asks string 11 and ends the wizard on Yes.
    void OnCancel() override;
    void OnBack();
    // The install's reports and its end; the hourglass while it runs.
    bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    // Asks the shown page to leave; false when it refuses and stays.
    bool LeaveShownPage();
    // Shows what m_pageIndex names, after a step either way.
    void EnterStep();
    void ShowAgreementPage();
    void InstallStep();
    // The install has returned: the finished state.
    void InstallEnded();
    // The person declined Windows' prompt for the rights an install for all
    // users needs: back to the ready page as it was, with the message why.
    void ReturnToReadyPage();
    void FinishStep();
    void PlacePageBesidePicture();

    CButton m_cancelButton;
    CStatic m_picture;
    SidePicture m_sidePicture;
    CButton m_backButton;
    CButton m_nextButton;
    InstallWork m_installWork;
    int m_pageIndex = -1;
    std::unique_ptr<CDialog> m_page;
    std::string m_caption;
    // From Next on the ready page until the install's end has been shown.
    bool m_installing = false;
    platform::KernelHandle m_installThread;
    CProgressView m_progress;
};
