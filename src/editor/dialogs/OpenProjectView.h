#pragma once
// OpenProjectView: the list of saved projects ("ui/scratch/open_project_view"), newest first.
//
// A tap opens the project at once when the workspace holds only its head block; otherwise the
// save-first panel asks whether to save the current program first (yes: the save dialog, whose
// confirm or cancel then opens the chosen project; no: open it now). A long press shows the
// delete/copy panel for that item; copy proposes the name followed by "1" in the save dialog.
// The list rebuilds after every save and delete (the proxy's list-changed callbacks).
// A project that cannot be read or opened, and a delete that fails, are told in a tip; the
// dialog then stays as it was. Frame-loop thread only.
#include <memory>
#include <string>
#include <vector>

#include "editor/dialogs/ProjectDialogView.h"
#include "platform/engine/scene/WeakRef.h"

namespace engine {
class Button;
class GameObject;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::dialogs {

class ProjectItem;

class OpenProjectView : public ProjectDialogView {
public:
    static constexpr const char* PATH = "ui/scratch/open_project_view";
    static constexpr const char* OPEN_FAILED = "ui.scratch.open_project_view.open_failed";
    static constexpr const char* DELETE_FAILED = "ui.scratch.open_project_view.delete_failed";
    static constexpr const char* COPY_SUFFIX = "1";

    // ---- layout fields ----
    engine::GameObject* projectItemsRoot = nullptr;
    ProjectItem* projectItemOrigin = nullptr;
    engine::GameObject* fileOperationRoot = nullptr;
    engine::GameObject* currentSaveRoot = nullptr;
    engine::Text* emptyListText = nullptr;         // shown while no project is saved
    engine::Text* fileOperationNameText = nullptr; // the project the delete/copy panel acts on
    engine::Button* closeButton = nullptr;
    engine::Button* deleteButton = nullptr;
    engine::Button* copyButton = nullptr;
    engine::Button* fileOperationCancelButton = nullptr;
    engine::Button* saveCurrentConfirmButton = nullptr;
    engine::Button* saveCurrentCancelButton = nullptr;

    engine::WeakRef<ProjectItem> _currentSelectedProjectItem;
    engine::WeakRef<ProjectItem> tmpProjectItem;

    static OpenProjectView* Open();

    void Init();
    void RegenerateProjectList();
    void SetProjectNameList(const std::vector<std::string>& projectNameList);
    ProjectItem* CreateProjectItem(const std::string& projectName);
    // The items in list order.
    std::vector<ProjectItem*> ProjectItems() const;

    void OnClickProjectItemHandler(ProjectItem* projectItem);
    void OnLongPressProjectItemHandler(ProjectItem* projectItem);
    void OnClickDeleteFileHandler();
    void OnClickCopyHandler();
    void OnClickSaveCurrentProjectComfirm();
    void OnClickSaveCurrentProjectCancel();
    void ClickCloseButton();
    // Opens the project remembered by the save-first question.
    bool OpenProject();
    // Opens the named project in the workspace; false (a tip shown) when it cannot be.
    bool OpenProject(const std::string& projectName);

    void ShowFileOperationRoot();
    void CloseFileOperationRoot();
    void ShowCurrentSaveRoot();
    void CloseCurrentSaveRoot();
    bool IsFileOperationRootShown() const;
    bool IsCurrentSaveRootShown() const;

    void Awake() override;
    void OnDestroy() override;
    void Transfer(engine::PrefabArchive& a);

private:
    std::string _currentSelectedProjectName;
    std::string _tmpProjectName;  // kept by name too: the list may rebuild before it is opened
};

BB_REGISTER_COMPONENT(OpenProjectView);

}  // namespace editor::dialogs
