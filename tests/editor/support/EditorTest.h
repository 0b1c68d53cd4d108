#pragma once
// Fixture of the editor suites: the offscreen UI fixture with a workspace (StandInWorkspace) on a
// 640 x 400 canvas, the real block layouts, the services a block talks to (connection state,
// lock flag, run control with a message controller whose frames are recorded) and pointer
// helpers that inject input on the hand-driven loop (one frame per input step, one physics step
// per frame).
//
// Screen: the delete area is the left column (0..80); the palette panel is the right column
// (480..640); blocks are placed on the block root by their top-left corner, in units from the
// root's top-left (x right, y down as positive numbers here).
#include <string>
#include <vector>

#include "editor/blocks/IValueKeypad.h"
#include "editor/blocks/InstructionItemBase.h"
#include "editor/workspace/StandInWorkspace.h"
#include "host/RecvDataManager.h"
#include "program/ScratchProgrammingProxy.h"
#include "protocol/Bytes.h"
#include "support/UiTestSupport.h"


namespace bbtest {

// Records what blocks open the keypad with.
class KeypadDouble : public editor::blocks::IValueKeypad {
public:
    struct Opening {
        editor::blocks::KeypadMode mode;
        std::string text;
        std::optional<program::IntRange> range;
    };
    std::vector<Opening> openings;
    TextCallback onChanged, onComplete;
    void Show(editor::blocks::KeypadMode mode, engine::RectTransform*, const std::string& text,
              std::optional<program::IntRange> range, TextCallback changed, TextCallback complete) override {
        openings.push_back({mode, text, range});
        onChanged = std::move(changed);
        onComplete = std::move(complete);
    }
};

class EditorTest : public UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A block from its layout ("move_item", ...) on the block root (or `parent`), its top-left at
    // (x, y) units from the parent's top-left (y down). Placed blocks are Instance; templates go
    // into the palette panel. Start has run when it returns (one frame).
    editor::blocks::InstructionItemBase* Place(const std::string& layout, float x, float y, engine::GameObject* parent = nullptr);
    editor::blocks::InstructionItemBase* Template(const std::string& layout, float x, float y);
    template <typename T>
    T* PlaceAs(const std::string& layout, float x, float y) {
        return dynamic_cast<T*>(Place(layout, x, y));
    }

    // The screen point (bottom-left origin) of a point `dx, dy` units right of and below the
    // block's top-left corner.
    engine::Vector2 ScreenOf(editor::blocks::InstructionItemBase* block, float dx = 30, float dy = 24);
    // The block's top-left relative to the block root's top-left (y down positive).
    engine::Vector2 PlaceOf(editor::blocks::InstructionItemBase* block);
    // Frames recorded by the message controller that carry the stop message.
    int StopFramesSent() const;
    std::vector<editor::blocks::InstructionItemBase*> BlocksOnRoot() const;

    editor::workspace::StandInWorkspace* workspace = nullptr;
    engine::RectTransform* blockRoot = nullptr;
    engine::RectTransform* deleteArea = nullptr;
    engine::RectTransform* palette = nullptr;
    host::RecvDataManager* recv = nullptr;
    program::ScratchProgrammingProxy* proxy = nullptr;
    KeypadDouble keypad;
    std::vector<protocol::Bytes> frames;

private:
    std::optional<ScopedEnv> _resources;
};

}  // namespace bbtest
