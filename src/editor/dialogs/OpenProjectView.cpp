/*
 * Builds the list of saved projects from the proxy's names and routes taps and long presses on its
 * items. A tap ends in OpenProject, either directly or by way of the save-first panel, which
 * remembers the choice meanwhile; a long press selects the project that the delete and copy
 * buttons act on. Project text is read through the proxy and handed to the workspace host, and the
 * view closes once the host has taken it. The list is not edited in place: a change reported by
 * the proxy rebuilds it whole.
 */
#include "editor/dialogs/OpenProjectView.h"

#include "editor/dialogs/IProjectDialogHost.h"
#include "editor/dialogs/ProjectItem.h"
#include "editor/dialogs/SaveProjectView.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "program/ScratchProgrammingController.h"
#include "program/ScratchProgrammingProxy.h"
#include "shell/DebugUtil.h"
#include "ui/UIManager.h"

namespace editor::dialogs {

using program::ScratchProgrammingProxy;

// Init runs after OpenView on each call, so the list is fresh and both panels start hidden.
// Answers null without a view manager or when the view cannot be opened.
OpenProjectView* OpenProjectView::Open() {
    auto* mgr = ui::UIManager::instance();
    auto* view = mgr ? mgr->OpenView<OpenProjectView>(PATH) : nullptr;
    if (view) view->Init();
    return view;
}

void OpenProjectView::Awake() {
    ProjectDialogView::Awake();
    // The origin is only a template for CreateProjectItem, so it stays hidden and its copies are
    // activated one by one.
    if (projectItemOrigin) projectItemOrigin->gameObject()->SetActive(false);
    using D = engine::Delegate<void()>;
    if (auto* proxy = ScratchProgrammingProxy::instance()) {
        proxy->onProjectListChangedDelegate.Add(D::Member(this, &OpenProjectView::RegenerateProjectList));
        // The proxy's reference is assigned from the handle in the component list, because the raw
        // this pointer does not carry the ownership that handle has.
        for (const auto& c : gameObject()->components())
            if (c.get() == this) proxy->openProjectView = c;
    }
    if (closeButton) closeButton->onClick.Add(D::Member(this, &OpenProjectView::ClickCloseButton));
    if (deleteButton) deleteButton->onClick.Add(D::Member(this, &OpenProjectView::OnClickDeleteFileHandler));
    if (copyButton) copyButton->onClick.Add(D::Member(this, &OpenProjectView::OnClickCopyHandler));
    if (fileOperationCancelButton) fileOperationCancelButton->onClick.Add(D::Member(this, &OpenProjectView::CloseFileOperationRoot));
    if (saveCurrentConfirmButton)
        saveCurrentConfirmButton->onClick.Add(D::Member(this, &OpenProjectView::OnClickSaveCurrentProjectComfirm));
    if (saveCurrentCancelButton)
        saveCurrentCancelButton->onClick.Add(D::Member(this, &OpenProjectView::OnClickSaveCurrentProjectCancel));
}

void OpenProjectView::OnDestroy() {
    // Undoes the subscription made in Awake, naming the same object and method, so later list
    // changes no longer reach this view.
    if (auto* proxy = ScratchProgrammingProxy::instance())
        proxy->onProjectListChangedDelegate.Remove(engine::Delegate<void()>::Member(this, &OpenProjectView::RegenerateProjectList));
}

void OpenProjectView::Init() {
    RegenerateProjectList();
    CloseFileOperationRoot();
    CloseCurrentSaveRoot();
}

void OpenProjectView::RegenerateProjectList() {
    if (projectItemsRoot) {
        // The template may itself be a child of the root. It must survive the clearing, or no
        // further items could be copied from it.
        for (const auto& child : projectItemsRoot->children())
            if (!projectItemOrigin || child.get() != projectItemOrigin->gameObject()) engine::GameObject::Destroy(child.get());
    }
    SetProjectNameList(ScratchProgrammingProxy::GetProjectNameList());
}

// Only appends items; clearing the old ones is left to RegenerateProjectList. Calling this alone
// on a filled list would show the names twice.
void OpenProjectView::SetProjectNameList(const std::vector<std::string>& projectNameList) {
    for (const std::string& name : projectNameList) CreateProjectItem(name);
    if (emptyListText) emptyListText->gameObject()->SetActive(projectNameList.empty());
}

ProjectItem* OpenProjectView::CreateProjectItem(const std::string& projectName) {
    if (!projectItemOrigin || !projectItemsRoot) return nullptr;
    engine::GameObject* go = engine::Prefab::Copy(projectItemOrigin->gameObject(), projectItemsRoot);
    auto* item = go ? go->GetComponent<ProjectItem>() : nullptr;
    if (!item) return nullptr;
    go->SetName(projectName);
    // The name and handlers are set while the copy is still inactive, so an item is complete
    // before it can be seen or pressed.
    item->Init(projectName, ProjectItem::OnClickHandler::Member(this, &OpenProjectView::OnClickProjectItemHandler),
               ProjectItem::OnLongPressHandler::Member(this, &OpenProjectView::OnLongPressProjectItemHandler));
    go->SetActive(true);
    return item;
}

std::vector<ProjectItem*> OpenProjectView::ProjectItems() const {
    std::vector<ProjectItem*> items;
    if (!projectItemsRoot) return items;
    for (const auto& child : projectItemsRoot->children()) {
        // Items cleared by a rebuild can remain among the children until their destruction is
        // carried out, so they are skipped along with the template.
        if (child->IsDestroyPending() || (projectItemOrigin && child.get() == projectItemOrigin->gameObject())) continue;
        if (auto* item = child->GetComponent<ProjectItem>()) items.push_back(item);
    }
    return items;
}

void OpenProjectView::OnClickProjectItemHandler(ProjectItem* projectItem) {
    if (!projectItem) return;
    auto host = IProjectDialogHost::Current();
    // With no workspace, or only the head block on it, there is nothing to lose and the save-first
    // question is left out.
    if (!host || host->isMainPanelEmpty()) {
        OpenProject(projectItem->ProjectName());
        return;
    }
    // Saving the current program rebuilds the list and destroys this item before the project is
    // opened. The weak reference then reads as null and the copied name takes over.
    tmpProjectItem = engine::WeakRef<ProjectItem>(projectItem);
    _tmpProjectName = projectItem->ProjectName();
    ShowCurrentSaveRoot();
}

void OpenProjectView::OnLongPressProjectItemHandler(ProjectItem* projectItem) {
    if (!projectItem) return;
    _currentSelectedProjectItem = engine::WeakRef<ProjectItem>(projectItem);
    // Delete and copy work from this copied name, so they still know their target if a rebuild
    // destroys the item while the panel is up.
    _currentSelectedProjectName = projectItem->ProjectName();
    if (fileOperationNameText) fileOperationNameText->SetText(_currentSelectedProjectName);
    ShowFileOperationRoot();
}

void OpenProjectView::OnClickDeleteFileHandler() {
    // Hidden first, so the panel is gone on every path below, a failed delete included.
    CloseFileOperationRoot();
    if (_currentSelectedProjectName.empty()) return;
    auto* controller = program::ScratchProgrammingController::instance();
    // A missing controller is turned into a failed result, so it takes the same log and tip path
    // as a failed delete. Success needs nothing more here, as the list-changed callback rebuilds
    // the list.
    resources::FileResult result = controller ? controller->DeleteProject(_currentSelectedProjectName)
                                              : resources::FileResult::Fail("no project store");
    if (!result) {
        shell::DebugUtil::MyLogError("[DELETE PROJECT] not deleted: {0}", result.error);
        ShowTip(DELETE_FAILED);
    }
}

void OpenProjectView::OnClickCopyHandler() {
    CloseFileOperationRoot();
    if (_currentSelectedProjectName.empty()) return;
    const std::string text = ScratchProgrammingProxy::GetProjectJsonString(_currentSelectedProjectName);
    // An unreadable project would be copied as an empty file.
    if (text.empty()) {
        ShowTip(OPEN_FAILED);
        return;
    }
    // Nothing is written yet: for "maze" the save dialog opens with "maze1" proposed and the text
    // already read.
    SaveProjectView::Open(_currentSelectedProjectName + COPY_SUFFIX, text);
}

void OpenProjectView::OnClickSaveCurrentProjectComfirm() {
    auto* proxy = ScratchProgrammingProxy::instance();
    // Set before the save dialog opens, to tell this save from one started by the copy button,
    // which opens the same dialog without the flag.
    if (proxy) proxy->isSavingCurrentProject = true;
    CloseCurrentSaveRoot();
    auto host = IProjectDialogHost::Current();
    SaveProjectView::Open(host ? host->GetCurrentProjectJsonString() : std::string());
}

// Cancel here declines the save, not the opening: the remembered project is opened and replaces
// the current program.
void OpenProjectView::OnClickSaveCurrentProjectCancel() {
    CloseCurrentSaveRoot();
    OpenProject();
}

void OpenProjectView::ClickCloseButton() { CloseView(PATH); }

bool OpenProjectView::OpenProject() {
    // A live item answers for itself; otherwise the copied name is used. If both give nothing, no
    // project was chosen and the result is false without a tip.
    const std::string name = tmpProjectItem.get() ? tmpProjectItem.get()->ProjectName() : _tmpProjectName;
    if (name.empty()) return false;
    return OpenProject(name);
}

bool OpenProjectView::OpenProject(const std::string& projectName) {
    auto host = IProjectDialogHost::Current();
    if (!host) {
        // No workspace to hand the text to: whoever listens on the proxy opens it.
        if (auto* proxy = ScratchProgrammingProxy::instance()) proxy->OnOpenProject(projectName);
        // True here means only that the request was passed on, not that the project was opened.
        return true;
    }
    const std::string text = ScratchProgrammingProxy::GetProjectJsonString(projectName);
    // Empty text counts as unreadable and never reaches the host. When the host refuses the text
    // its workspace is unchanged, so the view stays open and another project can be picked.
    if (text.empty() || !host->OpenProjectJsonString(projectName, text)) {
        shell::DebugUtil::MyLogError("[OPEN PROJECT] cannot open {0}", projectName);
        ShowTip(OPEN_FAILED);
        return false;
    }
    // The choice is forgotten only after the workspace has taken the project, and before the
    // close, so no member is touched once the view is closed.
    tmpProjectItem = {};
    _tmpProjectName.clear();
    CloseView(PATH);
    return true;
}

void OpenProjectView::ShowFileOperationRoot() {
    if (fileOperationRoot) fileOperationRoot->SetActive(true);
}
void OpenProjectView::CloseFileOperationRoot() {
    if (fileOperationRoot) fileOperationRoot->SetActive(false);
}
void OpenProjectView::ShowCurrentSaveRoot() {
    if (currentSaveRoot) currentSaveRoot->SetActive(true);
}
void OpenProjectView::CloseCurrentSaveRoot() {
    if (currentSaveRoot) currentSaveRoot->SetActive(false);
}
// Reads the panel's own active flag, which says nothing of whether its parents are active.
bool OpenProjectView::IsFileOperationRootShown() const { return fileOperationRoot && fileOperationRoot->activeSelf(); }
bool OpenProjectView::IsCurrentSaveRootShown() const { return currentSaveRoot && currentSaveRoot->activeSelf(); }

// Each string is the key that ties a layout field to its member, so renaming one needs the same
// change in the layout.
void OpenProjectView::Transfer(engine::PrefabArchive& a) {
    a.Field("projectItemsRoot", projectItemsRoot);
    a.Field("projectItemOrigin", projectItemOrigin);
    a.Field("fileOperationRoot", fileOperationRoot);
    a.Field("currentSaveRoot", currentSaveRoot);
    a.Field("emptyListText", emptyListText);
    a.Field("fileOperationNameText", fileOperationNameText);
    a.Field("closeButton", closeButton);
    a.Field("deleteButton", deleteButton);
    a.Field("copyButton", copyButton);
    a.Field("fileOperationCancelButton", fileOperationCancelButton);
    a.Field("saveCurrentConfirmButton", saveCurrentConfirmButton);
    a.Field("saveCurrentCancelButton", saveCurrentCancelButton);
}

}  // namespace editor::dialogs
