#pragma once
// ProjectDialogView: the common base of the save, open and download dialogs. Their layouts are
// drawn for 1280x800; on a screen narrower than that (4:3, portrait) the canvas scales by width
// instead of height, so the whole panel stays on screen.
#include <string>

#include "ui/BaseView.h"

namespace editor::dialogs {

class ProjectDialogView : public ui::BaseView {
public:
    void ResetCanvasScaler() override;

    // Shows the localised text of `key` as a short tip over the screen.
    static void ShowTip(const std::string& key);
    // Closes the view at `path` if it is open.
    static void CloseView(const std::string& path);
};

}  // namespace editor::dialogs
