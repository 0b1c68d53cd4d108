#pragma once
// Fixture of the workspace suites: the real editor screen ("Scratch/ui/scratch_programming_view")
// opened through the view manager on a 1280 x 800 offscreen screen, with the services it talks to
// (connection state, project store, run control whose frames are recorded, download compiler).
// Input is injected on the hand-driven loop, one frame per step, as a child gives it.
#include <string>
#include <vector>

#include "editor/blocks/InstructionItemBase.h"
#include "editor/workspace/ScratchProgrammingView.h"
#include "host/RecvDataManager.h"
#include "program/ScratchProgrammingProxy.h"
#include "protocol/Bytes.h"
#include "support/UiTestSupport.h"
#include "ui/UIManager.h"

namespace bbtest {

class WorkspaceTest : public UiTest {
protected:
    WorkspaceTest() {
        width = 1280;
        height = 800;
    }
    void SetUp() override;
    void TearDown() override;

    // Opens the editor screen (SetUp does with `language`).
    void OpenEditor();
    engine::GameObject* Element(const std::string& path) const;
    static engine::Vector2 Centre(engine::GameObject* go);
    void Tap(engine::GameObject* go);
    void Tap(engine::Vector2 p);
    // Holds the pointer still for `seconds` of frames.
    void Hold(double seconds);
    // Opens a palette category by its toggle and drags its first template whose kind is `code`
    // to the screen point; answers the new block (none when nothing was made).
    editor::blocks::InstructionItemBase* DragFromPalette(const std::string& category, int32_t code, engine::Vector2 to);
    // A point on the block, `dx, dy` pixels right of and below its top-left corner.
    static engine::Vector2 On(editor::blocks::InstructionItemBase* b, float dx = 24, float dy = 20);
    // A point `dx` right of the block's bottom-left corner and `dy` below it.
    static engine::Vector2 Below(editor::blocks::InstructionItemBase* b, float dx = 24, float dy = 20);
    std::vector<editor::blocks::InstructionItemBase*> Top() const { return view->TopBlocks(); }
    // Blocks anywhere under the block root (not pending destruction).
    std::vector<editor::blocks::InstructionItemBase*> AllBlocks() const;
    bool Active(const std::string& path) const;
    // The text of the tip on screen ("" when none shows).
    std::string TipText() const;
    // Renders the screen and compares it with tests/fixtures/ui/workspace/<name>.png.
    std::string Picture(const std::string& name);

    std::string language = "English";
    editor::workspace::ScratchProgrammingView* view = nullptr;
    ui::UIManager* mgr = nullptr;
    host::RecvDataManager* recv = nullptr;
    program::ScratchProgrammingProxy* proxy = nullptr;
    std::vector<protocol::Bytes> frames;

private:
    std::optional<ScopedEnv> _resources;
};

}  // namespace bbtest
