#include "wizard/agreement_dlg.h"

#include <cstdio>
#include <cstdlib>

#include "base/product.h"
#include "base/setup_state.h"
#include "framework/resource_language.h"
#include "log/install_log.h"
#include "platform/paths.h"
#include "resources/resource.h"

namespace {

// Where the page stands in the frame's client area, in pixels.
constexpr int kPageLeft = 4;
constexpr int kPageTop = 4;

}  // namespace

CAgreementDlg::CAgreementDlg(CWnd* parent) : CDialog(IDD_AGREEMENT, parent) {}

void CAgreementDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_AGREEMENT_TEXT, m_agreementEdit);
    DDX_Text(pDX, IDC_AGREEMENT_TEXT, m_agreementText);
}

BOOL CAgreementDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_agreementText = ReadAgreementText(AgreementPath(ModuleFolder(), ResourceLanguageCode()).c_str());
    UpdateData(false);
    m_agreementEdit.SetSel(-1, 0);
    m_agreementEdit.ScrollCaret();
    SetWindowPos(m_hWnd, HWND_TOP, kPageLeft, kPageTop, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    return FALSE;  // the focus stays where it is
}

std::string ReadAgreementText(const char* path) {
    LogFile file = OpenStdFile(path, L"rb");
    if (!file) return std::string();
    if (fseek(file.get(), 0, SEEK_END) != 0) return std::string();
    const long length = ftell(file.get());
    if (length <= 0 || fseek(file.get(), 0, SEEK_SET) != 0) return std::string();
    // More than the process can hold gives no text; the program is built
    // without exceptions, so the room is asked for before the string grows.
    void* room = malloc(static_cast<size_t>(length) + 1);
    if (room == nullptr) return std::string();
    free(room);
    std::string text;
    text.resize(static_cast<size_t>(length));
    text.resize(fread(&text[0], 1, text.size(), file.get()));
    // Written in the ANSI code page, in UTF-8 or in UTF-16; the edit control
    // breaks lines at CR LF only.
    const std::string decoded = DecodeLogBytes(text);
    std::string shown;
    shown.reserve(decoded.size() + decoded.size() / 32);
    for (char c : decoded) {
        if (c == '\n') shown += '\r';
        shown += c;
    }
    return shown;
}

std::string AgreementFileName(const std::string& languageCode) {
    if (languageCode.empty()) return product::kAgreementFile;
    return std::string(product::kAgreementStem) + "." + languageCode + product::kAgreementExtension;
}

std::string AgreementPath(const std::string& setupFolder, const std::string& languageCode) {
    // A file browser makes the program's folder the current one; a prompt
    // or a shortcut elsewhere leaves another, where the file isn't.
    if (!languageCode.empty()) {
        const std::string own = AgreementFileName(languageCode);
        if (platform::PathExists(own)) return own;
        if (!setupFolder.empty() && platform::PathExists(platform::JoinPath(setupFolder, own)))
            return platform::JoinPath(setupFolder, own);
    }
    if (platform::PathExists(product::kAgreementFile) || setupFolder.empty())
        return product::kAgreementFile;
    return platform::JoinPath(setupFolder, product::kAgreementFile);
}
