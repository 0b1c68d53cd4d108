#pragma once
// ProjectDialogView: the common base of the save, open and download dialogs. Their layouts are
// drawn for 1280x800 and scale by height on screens at least that wide. On a narrower screen
// (4:3, portrait) they scale by width so that 1000 units (the widest panel and its margins)
// fill it: the whole panel stays on screen and as large as it can be.
#include <string>

#include "ui/BaseView.h"

namespace editor::dialogs {

class ProjectDialogView : public ui::BaseView {
public:
    static constexpr float WIDE_WIDTH = 1280, WIDE_HEIGHT = 800;
    static constexpr float NARROW_WIDTH = 1000;

    void ResetCanvasScaler() override;

    // Shows the localised text of `key` as a short tip over the screen.
    static void ShowTip(const std::string& key);
    // Closes the view at `path` if it is open.
    static void CloseView(const std::string& path);
};

}  // namespace editor::dialogs
