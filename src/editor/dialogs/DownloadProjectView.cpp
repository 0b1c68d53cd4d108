/*
 * Runs the dialog that asks for a file name and sends the program under it. Open stores the send
 * callback, shows the notice about live-only blocks and sets the proxy's downloading flag. Confirm
 * passes the name to the callback: a failure keeps the dialog open with a message, a success
 * remembers the name and closes it. Cancel and close both clear the flag, while a successful
 * confirm leaves it set.
 */
#include "editor/dialogs/DownloadProjectView.h"

#include "download/ScratchDownloadController.h"
#include "editor/dialogs/IProjectDialogHost.h"
#include "editor/dialogs/LiveOnlyBlocks.h"
#include "editor/dialogs/ProjectNameValidator.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "program/SafeFileName.h"
#include "program/ScratchProgrammingProxy.h"
#include "shell/DebugUtil.h"
#include "ui/Localization.h"
#include "ui/UIManager.h"

namespace editor::dialogs {

using program::ScratchProgrammingProxy;

DownloadProjectView* DownloadProjectView::Open(OnSendDownloadDelgate onSendDownloadDelgate) {
    auto* mgr = ui::UIManager::instance();
    auto* view = mgr ? mgr->OpenView<DownloadProjectView>(PATH) : nullptr;
    if (!view) return nullptr;
    view->_onSendDownloadDelgate = std::move(onSendDownloadDelgate);
    if (view->failureText) view->failureText->SetText("");
    view->ShowLiveOnlyBlocks();
    // Reached only with a view open, so a failed open leaves the flag as it was.
    if (auto* proxy = ScratchProgrammingProxy::instance()) proxy->SetIsDownloadingProject(true);
    return view;
}

// Uses SendWithHost as the callback, for callers with no sending of their own.
DownloadProjectView* DownloadProjectView::Open() { return Open(OnSendDownloadDelgate::Free(&DownloadProjectView::SendWithHost)); }

resources::FileResult DownloadProjectView::SendWithHost(const std::string& projectName) {
    auto* controller = download::ScratchDownloadController::instance();
    if (!controller) return resources::FileResult::Fail("no download service");
    // The program is assembled again at sending, so it reflects the blocks as they are at that
    // moment. `main` holds the instruction during the call, which gets a bare pointer, null when
    // there is no host.
    auto host = IProjectDialogHost::Current();
    program::InstructionPtr main = host ? host->AssembleMainProgramInstruction() : nullptr;
    return controller->SendDownload(projectName, main.get());
}

void DownloadProjectView::Awake() {
    ProjectDialogView::Awake();
    if (projectNameInputField) {
        projectNameInputField->onValidateInput =
            engine::InputField::ValidateDelegate::Member(this, &DownloadProjectView::OnValidateProjectName);
        // Filled in before the listener below is added, so this first text does not trigger it.
        projectNameInputField->SetText(ScratchProgrammingProxy::LastDownloadFileName());
        // A failure told for one name is not left standing under the next.
        projectNameInputField->onValueChanged.Add([this](const std::string&) {
            if (failureText) failureText->SetText("");
        });
    }
    if (liveOnlyText) liveOnlyText->SetText("");
    if (failureText) failureText->SetText("");
    using D = engine::Delegate<void()>;
    if (closeButton) closeButton->onClick.Add(D::Member(this, &DownloadProjectView::ClickCloseButton));
    if (cancelButton) cancelButton->onClick.Add(D::Member(this, &DownloadProjectView::ClickCancelButton));
    if (confirmButton) confirmButton->onClick.Add(D::Member(this, &DownloadProjectView::ClickConfirmButton));
}

char32_t DownloadProjectView::OnValidateProjectName(const std::string& text, int charIndex, char32_t addedChar) {
    return ProjectNameValidator::ValidateDownloadName(text, charIndex, addedChar);
}

// Assembles the program to search it for such blocks. An empty notice is not logged but is still
// written to the text, replacing whatever stood there.
void DownloadProjectView::ShowLiveOnlyBlocks() {
    auto host = IProjectDialogHost::Current();
    program::InstructionPtr main = host ? host->AssembleMainProgramInstruction() : nullptr;
    const std::string notice = LiveOnlyBlocks::Describe(LiveOnlyBlocks::Find(main.get()));
    if (!notice.empty()) shell::DebugUtil::MyLog("[DOWNLOAD] {0}", notice);
    if (liveOnlyText) liveOnlyText->SetText(notice);
}

void DownloadProjectView::ClickConfirmButton() {
    const std::string name = projectNameInputField ? projectNameInputField->text() : std::string();
    // A name that is empty or only whitespace, or a missing input field, ends here with no message
    // and the dialog still open.
    if (name.find_first_not_of(" \t\r\n\v\f") == std::string::npos) return;
    if (!_onSendDownloadDelgate) return;
    const resources::FileResult result = _onSendDownloadDelgate(name);
    // The name is judged only after a failure, to choose the message: an unsafe name gets
    // NAME_REFUSED, any other cause DOWNLOAD_FAILED. The detailed error goes to the log alone. The
    // downloading flag stays set, so the user can confirm again.
    if (!result) {
        shell::DebugUtil::MyLogError("[DOWNLOAD] nothing written: {0}", result.error);
        const char* key = program::SafeFileName::IsSafe(name) ? DOWNLOAD_FAILED : NAME_REFUSED;
        if (failureText) failureText->SetText(ui::Localization::Get(key));
        return;
    }
    // Stored only after a successful send; Awake offers it the next time.
    ScratchProgrammingProxy::SetLastDownloadFileName(name);
    CloseView(PATH);
    ShowTip(READY_TIPS);
}

void DownloadProjectView::ClickCancelButton() {
    CloseView(PATH);
    // Works through the proxy and touches none of the view's fields, so it can follow the closing.
    EndDownload();
}

void DownloadProjectView::ClickCloseButton() {
    CloseView(PATH);
    EndDownload();
}

void DownloadProjectView::EndDownload() {
    // Without a proxy there is no flag to clear, and the dialog still closes.
    if (auto* proxy = ScratchProgrammingProxy::instance()) proxy->SetIsDownloadingProject(false);
}

// A layout lacking the text element reads the same as an empty notice.
std::string DownloadProjectView::LiveOnlyLine() const { return liveOnlyText ? liveOnlyText->text() : std::string(); }
std::string DownloadProjectView::FailureLine() const { return failureText ? failureText->text() : std::string(); }

void DownloadProjectView::Transfer(engine::PrefabArchive& a) {
    a.Field("projectNameInputField", projectNameInputField);
    a.Field("liveOnlyText", liveOnlyText);
    a.Field("failureText", failureText);
    a.Field("closeButton", closeButton);
    a.Field("cancelButton", cancelButton);
    a.Field("confirmButton", confirmButton);
}

}  // namespace editor::dialogs
