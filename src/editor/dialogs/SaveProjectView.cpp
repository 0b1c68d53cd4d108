/*
 * Stores the project text handed to Open under a name the user types. A confirm click stops at a
 * blank name, raises the replace question for a taken one, and otherwise goes through Save; the
 * question's own confirm button calls Save without testing for the name again. When Save returns
 * false, ShowFailure has already set the failure line and the handler returns with the view still
 * open. Handlers that leave the dialog call CloseView first, then EndSavingCurrentProject, whose
 * argument decides whether a project chosen earlier in the open dialog is loaded next.
 */
#include "editor/dialogs/SaveProjectView.h"

#include "editor/dialogs/OpenProjectView.h"
#include "editor/dialogs/ProjectNameValidator.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "program/SafeFileName.h"
#include "program/ScratchProgrammingController.h"
#include "program/ScratchProgrammingProxy.h"
#include "shell/DebugUtil.h"
#include "ui/Localization.h"
#include "ui/UIManager.h"

namespace editor::dialogs {

using program::ScratchProgrammingProxy;

namespace {

// An empty string counts as blank too, because the search finds no character outside the set: ""
// and " \t" give true, " a" gives false.
bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t\r\n\v\f") == std::string::npos; }

}  // namespace

// The other two overloads end up here, so the text and the resets are handled in one place. The
// panel and failure line are reset although Awake does the same, because a dialog that is already
// open does not wake again and could still show the state of its last attempt.
SaveProjectView* SaveProjectView::Open(const std::string& projectJsonString) {
    auto* mgr = ui::UIManager::instance();
    auto* view = mgr ? mgr->OpenView<SaveProjectView>(PATH) : nullptr;
    if (!view) return nullptr;
    // The view keeps its own copy, so the text saved is the one passed at this moment, whatever
    // the caller does with its string later.
    view->_projectJsonString = projectJsonString;
    view->SetNameExistPanelShown(false);
    if (view->failureText) view->failureText->SetText("");
    return view;
}

// The given name replaces the last saved name that Awake put in the field, so it has to be set
// after the view is open.
SaveProjectView* SaveProjectView::Open(const std::string& projectName, const std::string& projectJsonString) {
    SaveProjectView* view = Open(projectJsonString);
    if (view && view->projectNameInputField) view->projectNameInputField->SetText(projectName);
    return view;
}

SaveProjectView* SaveProjectView::Open(const std::string& titleStr, const std::string& cancelStr, const std::string& confirmStr,
                                       OnCancelDelegate onCancelHandler, OnConfirmDelegate onConfirmHandler,
                                       const std::string& projectName, const std::string& projectJsonString) {
    SaveProjectView* view = Open(projectName, projectJsonString);
    if (!view) return nullptr;
    if (view->titleText) view->titleText->SetText(titleStr);
    if (view->cancelText) view->cancelText->SetText(cancelStr);
    if (view->confirmText) view->confirmText->SetText(confirmStr);
    // The delegates are taken by value and moved into the view. They are set after the view has
    // opened, so Awake must not rely on them.
    view->_onCancelDelegate = std::move(onCancelHandler);
    view->_onConfirmDelegate = std::move(onConfirmHandler);
    return view;
}

void SaveProjectView::Awake() {
    ProjectDialogView::Awake();
    SetNameExistPanelShown(false);
    if (failureText) failureText->SetText("");
    if (projectNameInputField) {
        projectNameInputField->onValidateInput =
            engine::InputField::ValidateDelegate::Member(this, &SaveProjectView::OnValidateProjectName);
        // Filled in before the listener below is added, so this first text does not pass through
        // it.
        projectNameInputField->SetText(ScratchProgrammingProxy::LastSavedFileName());
        // A failure told for one name is not left standing under the next.
        projectNameInputField->onValueChanged.Add([this](const std::string&) {
            if (failureText) failureText->SetText("");
        });
    }
    using D = engine::Delegate<void()>;
    if (closeButton) closeButton->onClick.Add(D::Member(this, &SaveProjectView::ClickCloseButton));
    if (cancelButton) cancelButton->onClick.Add(D::Member(this, &SaveProjectView::ClickCancelButton));
    if (confirmButton) confirmButton->onClick.Add(D::Member(this, &SaveProjectView::ClickConfirmButton));
    if (cancelReplaceButton)
        cancelReplaceButton->onClick.Add(D::Member(this, &SaveProjectView::ClickCancelReplaceSameNameProjectButton));
    if (confirmReplaceButton)
        confirmReplaceButton->onClick.Add(D::Member(this, &SaveProjectView::ClickConfirmReplaceSameNameProjectButton));
}

char32_t SaveProjectView::OnValidateProjectName(const std::string& text, int charIndex, char32_t addedChar) {
    return ProjectNameValidator::ValidateProjectName(text, charIndex, addedChar);
}

void SaveProjectView::ClickConfirmButton() {
    const std::string name = projectNameInputField ? projectNameInputField->text() : std::string();
    if (IsBlank(name)) return;
    // A taken name writes nothing yet. The dialog stays open behind the question, and the two
    // replace handlers carry on from there.
    if (ScratchProgrammingProxy::IsProjectNameExist(name)) {
        shell::DebugUtil::MyLog("Already exist same project name.");
        SetNameExistPanelShown(true);
        return;
    }
    // On failure the handler stops before the delegate, the close and the tip, so the user can
    // change the name and confirm again.
    if (!Save(name)) return;
    if (_onConfirmDelegate) _onConfirmDelegate();
    CloseView(PATH);
    ShowTip(SAVED_TIPS);
    EndSavingCurrentProject(true);
}

// Cancel declines the save but not the step after it: with a save-first exchange under way, the
// chosen project is still opened. The close button passes false instead and drops that step.
void SaveProjectView::ClickCancelButton() {
    if (_onCancelDelegate) _onCancelDelegate();
    CloseView(PATH);
    EndSavingCurrentProject(true);
}

void SaveProjectView::ClickCloseButton() {
    CloseView(PATH);
    // Closing ends a save-first exchange too; a later save must not open the project chosen then.
    EndSavingCurrentProject(false);
}

// Refusing the replacement leaves the whole dialog, not just the question, and drops any pending
// open.
void SaveProjectView::ClickCancelReplaceSameNameProjectButton() {
    SetNameExistPanelShown(false);
    CloseView(PATH);
    EndSavingCurrentProject(false);
}

void SaveProjectView::ClickConfirmReplaceSameNameProjectButton() {
    // The name is read from the field again, since the first confirm click does not store it.
    const std::string name = projectNameInputField ? projectNameInputField->text() : std::string();
    // The question is hidden before saving so that, if Save fails, the dialog is back in its plain
    // state with the failure line set.
    SetNameExistPanelShown(false);
    if (!Save(name)) return;
    CloseView(PATH);
    ShowTip(SAVED_TIPS);
    EndSavingCurrentProject(false);
    CloseView(OpenProjectView::PATH);
}

bool SaveProjectView::Save(const std::string& projectName) {
    auto* controller = program::ScratchProgrammingController::instance();
    // A missing controller is turned into a failed result, so it takes the same path as a store
    // error and the user sees a line instead of nothing.
    resources::FileResult result = controller ? controller->SaveProject(projectName, _projectJsonString)
                                              : resources::FileResult::Fail("no project store");
    if (!result) ShowFailure(projectName, result);
    return result.ok;
}

void SaveProjectView::ShowFailure(const std::string& projectName, const resources::FileResult& result) {
    shell::DebugUtil::MyLogError("[SAVE PROJECT] nothing saved: {0}", result.error);
    // The message is picked by testing the name again, not by reading the error: an unsafe name
    // gets the refused text, and a failure with a safe name gets the general one. The error string
    // itself goes only to the log.
    const char* key = program::SafeFileName::IsSafe(projectName) ? SAVE_FAILED : NAME_REFUSED;
    if (failureText) failureText->SetText(ui::Localization::Get(key));
}

std::string SaveProjectView::FailureLine() const { return failureText ? failureText->text() : std::string(); }

bool SaveProjectView::IsNameExistPanelShown() const {
    return alreadyExistSameProjectNameTips && alreadyExistSameProjectNameTips->activeSelf();
}

void SaveProjectView::SetNameExistPanelShown(bool shown) {
    if (alreadyExistSameProjectNameTips) alreadyExistSameProjectNameTips->SetActive(shown);
}

// Being static, it uses nothing of the view, so it can run after CloseView. Outside a save-first
// exchange it returns at once, which is why the handlers can call it without checking.
void SaveProjectView::EndSavingCurrentProject(bool openChosen) {
    auto* proxy = ScratchProgrammingProxy::instance();
    if (!proxy || !proxy->isSavingCurrentProject) return;
    // Cleared before OpenProject runs, so the exchange is already over for whatever that call sets
    // off.
    proxy->isSavingCurrentProject = false;
    if (!openChosen) return;
    auto* mgr = ui::UIManager::instance();
    // Only looks the open dialog up and never creates it; if there is none, nothing is loaded.
    if (auto* open = mgr ? mgr->GetView<OpenProjectView>(OpenProjectView::PATH) : nullptr) open->OpenProject();
}

// The strings are the keys under which the layout stores these references, so a key has to change
// together with the layout. Code above tests the pointers before use, which lets a layout leave
// some out.
void SaveProjectView::Transfer(engine::PrefabArchive& a) {
    a.Field("titleText", titleText);
    a.Field("cancelText", cancelText);
    a.Field("confirmText", confirmText);
    a.Field("projectNameInputField", projectNameInputField);
    a.Field("alreadyExistSameProjectNameTips", alreadyExistSameProjectNameTips);
    a.Field("failureText", failureText);
    a.Field("closeButton", closeButton);
    a.Field("cancelButton", cancelButton);
    a.Field("confirmButton", confirmButton);
    a.Field("cancelReplaceButton", cancelReplaceButton);
    a.Field("confirmReplaceButton", confirmReplaceButton);
}

}  // namespace editor::dialogs
