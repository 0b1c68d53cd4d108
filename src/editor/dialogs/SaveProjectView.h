#pragma once
// SaveProjectView: names and saves a project ("ui/scratch/save_project_view").
//
// Confirm saves the project text under the typed name, unless the name is blank (nothing
// happens) or a project of that name exists (the name-exists panel asks whether to replace it).
// A save that writes nothing (the store refuses the name, the disk fails) keeps the dialog open
// with the reason on its failure line; only a written file closes it with the "saved" tip.
// While the open dialog's save-first question is under way (the proxy's isSavingCurrentProject),
// a successful confirm or a cancel goes on to open the project chosen there; every way out of
// this dialog clears that flag. Frame-loop thread only.
#include <string>

#include "editor/dialogs/ProjectDialogView.h"
#include "platform/engine/core/Delegate.h"
#include "resources/FileUtil.h"

namespace engine {
class Button;
class GameObject;
class InputField;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::dialogs {

class SaveProjectView : public ProjectDialogView {
public:
    using OnCancelDelegate = engine::Delegate<void()>;
    using OnConfirmDelegate = engine::Delegate<void()>;

    static constexpr const char* PATH = "ui/scratch/save_project_view";
    static constexpr const char* SAVED_TIPS = "ui.scratch.save_project_view.saved_tips";
    static constexpr const char* SAVE_FAILED = "ui.scratch.save_project_view.save_failed";
    static constexpr const char* NAME_REFUSED = "ui.scratch.save_project_view.name_refused";

    // ---- layout fields ----
    engine::Text* titleText = nullptr;
    engine::Text* cancelText = nullptr;
    engine::Text* confirmText = nullptr;
    engine::InputField* projectNameInputField = nullptr;
    engine::GameObject* alreadyExistSameProjectNameTips = nullptr;
    engine::Text* failureText = nullptr;  // the dialog's line for a save that failed
    engine::Button* closeButton = nullptr;
    engine::Button* cancelButton = nullptr;
    engine::Button* confirmButton = nullptr;
    engine::Button* cancelReplaceButton = nullptr;   // on the name-exists panel
    engine::Button* confirmReplaceButton = nullptr;  // on the name-exists panel

    // Each opens the dialog (or brings the open one to front); none without a view manager or
    // a loadable layout. Without a name the field keeps the last saved name.
    static SaveProjectView* Open(const std::string& projectJsonString);
    static SaveProjectView* Open(const std::string& projectName, const std::string& projectJsonString);
    static SaveProjectView* Open(const std::string& titleStr, const std::string& cancelStr, const std::string& confirmStr,
                                 OnCancelDelegate onCancelHandler, OnConfirmDelegate onConfirmHandler,
                                 const std::string& projectName, const std::string& projectJsonString);

    void ClickCloseButton();
    void ClickCancelButton();
    void ClickConfirmButton();
    void ClickCancelReplaceSameNameProjectButton();
    void ClickConfirmReplaceSameNameProjectButton();
    char32_t OnValidateProjectName(const std::string& text, int charIndex, char32_t addedChar);

    const std::string& projectJsonString() const { return _projectJsonString; }
    bool IsNameExistPanelShown() const;
    // The failure line's text ("" while nothing failed).
    std::string FailureLine() const;

    void Awake() override;
    void Transfer(engine::PrefabArchive& a);

private:
    // Writes the project; on failure shows the reason on the failure line.
    bool Save(const std::string& projectName);
    void ShowFailure(const std::string& projectName, const resources::FileResult& result);
    void SetNameExistPanelShown(bool shown);
    // Leaves the save-first exchange; opens the project chosen there when `openChosen`.
    static void EndSavingCurrentProject(bool openChosen);

    OnCancelDelegate _onCancelDelegate;
    OnConfirmDelegate _onConfirmDelegate;
    std::string _projectJsonString;
};

BB_REGISTER_COMPONENT(SaveProjectView);

}  // namespace editor::dialogs
