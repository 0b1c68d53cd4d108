#pragma once
// DownloadProjectView: names the download file ("ui/scratch/download_project_view"), at most
// 20 characters (typed or pasted), defaulting to the last download name.
//
// When it opens it names the program's blocks that work only in a live run (LiveOnlyBlocks);
// the download still goes ahead. Confirm hands the name to the send callback: a written file
// stores the name as the last download name, closes the dialog and shows a tip; a failure keeps
// the dialog open with the reason on its failure line. Blank names are ignored. Cancel and close
// end the download (the proxy's isDownloadingProject). Frame-loop thread only.
#include <string>

#include "editor/dialogs/ProjectDialogView.h"
#include "platform/engine/core/Delegate.h"
#include "resources/FileUtil.h"

namespace engine {
class Button;
class InputField;
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::dialogs {

class DownloadProjectView : public ProjectDialogView {
public:
    // Writes the download named by its argument; answers the outcome.
    using OnSendDownloadDelgate = engine::Delegate<resources::FileResult(const std::string& projectName)>;

    static constexpr const char* PATH = "ui/scratch/download_project_view";
    static constexpr const char* READY_TIPS = "ui.scratch.download_project_view.ready_tips";
    static constexpr const char* DOWNLOAD_FAILED = "ui.scratch.download_project_view.download_failed";
    static constexpr const char* NAME_REFUSED = "ui.scratch.download_project_view.name_refused";

    // ---- layout fields ----
    engine::InputField* projectNameInputField = nullptr;
    engine::Text* liveOnlyText = nullptr;  // the live-run-only notice ("" when none)
    engine::Text* failureText = nullptr;   // the line for a download that failed
    engine::Button* closeButton = nullptr;
    engine::Button* cancelButton = nullptr;
    engine::Button* confirmButton = nullptr;

    // Opens the dialog with a send callback (Open() sends with SendWithHost) and marks the proxy
    // as downloading. None without a view manager or a loadable layout.
    static DownloadProjectView* Open(OnSendDownloadDelgate onSendDownloadDelgate);
    static DownloadProjectView* Open();
    // Compiles the workspace's program (IProjectDialogHost) and writes it as the download file.
    static resources::FileResult SendWithHost(const std::string& projectName);

    void ClickCloseButton();
    void ClickCancelButton();
    void ClickConfirmButton();
    char32_t OnValidateProjectName(const std::string& text, int charIndex, char32_t addedChar);

    std::string LiveOnlyLine() const;
    std::string FailureLine() const;

    void Awake() override;
    void Transfer(engine::PrefabArchive& a);

private:
    void ShowLiveOnlyBlocks();
    void EndDownload();

    OnSendDownloadDelgate _onSendDownloadDelgate;
};

BB_REGISTER_COMPONENT(DownloadProjectView);

}  // namespace editor::dialogs
