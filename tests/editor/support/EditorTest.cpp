#include "editor/support/EditorTest.h"

#include <cstdlib>

#include "editor/EditorComponents.h"
#include "editor/drag/InstructionItemDrag.h"
#include "host/RecvDataManager.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/ui/Image.h"
#include "program/ScratchProgrammingController.h"
#include "program/ScratchProgrammingProxy.h"
#include "protocol/MessageConf.h"
#include "protocol/MessageController.h"
#include "resources/ResMgr.h"
#include "shell/Facade.h"
#include "ui/LocalizationController.h"

namespace bbtest {

using editor::blocks::InstructionItemBase;
using engine::RectTransform;
using engine::Vector2;

void EditorTest::SetUp() {
    UiTest::SetUp();
    // Set before the services are created and held in an optional, so that TearDown decides when
    // it ends.
    _resources.emplace("BOTBLOCKS_RESOURCES", SourceDir() + "/resources");
    // Has to come before a layout is instantiated, since Make looks for editor components on the
    // result.
    editor::RegisterEditorComponents();

    auto* services = engine::GameObject::Create("services");
    services->AddComponent<shell::Facade>();
    services->AddComponent<resources::ResMgr>();
    // A fixed language keeps block texts, and the widths that follow from them, the same in each
    // run.
    services->AddComponent<ui::LocalizationController>()->SetLanguage("English");
    services->AddComponent<protocol::MessageConf>();
    auto* mc = services->AddComponent<protocol::MessageController>();
    protocol::MessageController::HostLink link;
    // The link holds `this`, so the controller must not send once the fixture is gone.
    link.sendData = [this](const protocol::Bytes& b) { frames.push_back(b); };
    link.isConnected = [] { return true; };
    mc->SetHostLink(link);
    recv = services->AddComponent<host::RecvDataManager>();
    recv->SetIsConnected(true);
    proxy = services->AddComponent<program::ScratchProgrammingProxy>();
    services->AddComponent<program::ScratchProgrammingController>();

    auto* canvas = MakeCanvas("Canvas");
    auto* view = RectTransform::Create("Workspace", canvas->gameObject());
    view->SetAnchors({0, 0}, {1, 1});
    view->SetSizeDelta({0, 0});
    view->gameObject()->AddComponent<engine::Image>()->SetColor(engine::Color(0.96f, 0.97f, 0.98f, 1));

    blockRoot = RectTransform::Create("BlockRoot", view->gameObject());
    blockRoot->SetAnchors({0, 0}, {1, 1});
    // With the pivot at the top-left corner, the root's own position is the origin that block
    // places are measured from.
    blockRoot->SetPivot({0, 1});
    blockRoot->SetSizeDelta({0, 0});

    deleteArea = RectTransform::Create("DeleteArea", view->gameObject());
    deleteArea->SetAnchors({0, 0}, {0, 1});
    deleteArea->SetPivot({0, 0.5f});
    deleteArea->SetSizeDelta({80, 0});
    deleteArea->gameObject()->AddComponent<engine::Image>()->SetColor(engine::Color(0.95f, 0.3f, 0.3f, 0.5f));

    palette = RectTransform::Create("Palette", view->gameObject());
    // Anchored and pivoted on the right edge, the 160 wide panel covers 480 to 640 of the canvas.
    palette->SetAnchors({1, 0}, {1, 1});
    palette->SetPivot({1, 1});
    palette->SetSizeDelta({160, 0});
    palette->gameObject()->AddComponent<engine::Image>()->SetColor(engine::Color(0.85f, 0.88f, 0.93f, 1));

    workspace = view->gameObject()->AddComponent<editor::workspace::StandInWorkspace>();
    // These are filled in before the frame at the end of SetUp, so the workspace has them when it
    // starts.
    workspace->blockRootRect = blockRoot;
    workspace->deleteAreaRect = deleteArea;
    workspace->palettePanel = palette->gameObject();
    workspace->camera = camera;
    workspace->keypad = &keypad;
    deleteArea->gameObject()->SetActive(false);
    Frames(1);
}

void EditorTest::TearDown() {
    // The scene goes first, while the resource path is still set.
    UiTest::TearDown();
    _resources.reset();
}

namespace {
// Returns null when the layout doesn't load. The failure is recorded with EXPECT because gtest's
// ASSERT macros need a function that returns void.
InstructionItemBase* Make(const std::string& layout, engine::GameObject* parent, float x, float y, bool instance) {
    std::string err;
    auto prefab = engine::Prefab::Load("ui/scratch/blocks/" + layout, &err);
    EXPECT_TRUE(prefab) << err;
    if (!prefab) return nullptr;
    engine::GameObject* go = prefab->Instantiate(parent);
    auto* drag = go->GetComponent<editor::drag::InstructionItemDrag>();
    // Set before the block's first frame, so it starts as an instance. A template keeps the type
    // its layout gives it.
    if (drag && instance) drag->instructionItemType = editor::blocks::InstructionItemInitType::Instance;
    auto* rect = go->GetComponent<RectTransform>();
    rect->SetAnchors({0, 1}, {0, 1});
    // The position is that of the pivot, so the pivot's distance from the top-left corner is
    // added. A 100 x 40 block with a centred pivot, asked for at (10, 20), gets (10 + 50, -20 -
    // 20) = (60, -40).
    rect->SetAnchoredPosition({x + rect->pivot().x * rect->size().x, -y - (1 - rect->pivot().y) * rect->size().y});
    return go->GetComponent<InstructionItemBase>();
}
}  // namespace

InstructionItemBase* EditorTest::Place(const std::string& layout, float x, float y, engine::GameObject* parent) {
    auto* b = Make(layout, parent ? parent : blockRoot->gameObject(), x, y, true);
    Frames(1);
    return b;
}

InstructionItemBase* EditorTest::Template(const std::string& layout, float x, float y) {
    auto* b = Make(layout, palette->gameObject(), x, y, false);
    Frames(1);
    return b;
}

// c[1] is the top-left corner. Screen y grows upwards, so `dy` is subtracted: a corner at (100,
// 300) with the default offsets gives (130, 276).
Vector2 EditorTest::ScreenOf(InstructionItemBase* block, float dx, float dy) {
    engine::Vector3 c[4];
    block->rectTransform()->GetWorldCorners(c);
    return {c[1].x + dx, c[1].y - dy};
}

// The y difference is taken root minus block to make down positive: a root top at 400 and a block
// top at 360 give 40.
Vector2 EditorTest::PlaceOf(InstructionItemBase* block) {
    engine::Vector3 c[4], r[4];
    block->rectTransform()->GetWorldCorners(c);
    blockRoot->GetWorldCorners(r);
    return {c[1].x - r[1].x, r[1].y - c[1].y};
}

int EditorTest::StopFramesSent() const {
    int n = 0;
    // The size test comes first, so a frame of fewer than seven bytes is passed over and not read
    // beyond its end.
    for (const auto& f : frames)
        if (f.size() > 6 && f[5] == 36 && f[6] == 1) ++n;
    return n;
}

// Looks at direct children only, so a block attached inside another isn't listed. Blocks already
// marked for destruction can still be children until they are removed, and are left out.
std::vector<InstructionItemBase*> EditorTest::BlocksOnRoot() const {
    std::vector<InstructionItemBase*> out;
    for (const auto& ch : blockRoot->gameObject()->children())
        if (auto* b = ch->GetComponent<InstructionItemBase>(); b && !ch->IsDestroyPending()) out.push_back(b);
    return out;
}

}  // namespace bbtest
