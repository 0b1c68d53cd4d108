/*
 * Drives the editor screen for the workspace tests with injected input. SetUp builds the services
 * and the view manager but opens no screen, so OpenEditor has to run next: it fills the view
 * pointer that Element, AllBlocks and the helpers built on them dereference. Gestures aim at
 * points worked out from the world rectangles of live objects, and results are read back from the
 * object tree, the tip view or a rendered picture.
 */
#include "editor/workspace/WorkspaceTest.h"

#include <cstdlib>

#include "download/ScratchDownloadController.h"
#include "editor/EditorComponents.h"
#include "editor/views/AutoDestroyTipsView.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/render/Screen.h"
#include "platform/engine/ui/Text.h"
#include "program/ScratchProgrammingController.h"
#include "protocol/MessageConf.h"
#include "protocol/MessageController.h"
#include "resources/ResMgr.h"
#include "shell/Adapter.h"
#include "shell/Facade.h"
#include "ui/LocalizationController.h"

namespace bbtest {

using editor::blocks::InstructionItemBase;
using engine::Vector2;

// Width, height and language are read here, so a derived fixture has to set them before calling
// this.
void WorkspaceTest::SetUp() {
    UiTest::SetUp();
    shell::Adapter::Reset();
    engine::Screen::SetSize(width, height);
    _resources.emplace("BOTBLOCKS_RESOURCES", SourceDir() + "/resources");
    editor::RegisterEditorComponents();

    auto* services = engine::GameObject::Create("services");
    services->AddComponent<shell::Facade>();
    services->AddComponent<resources::ResMgr>();
    services->AddComponent<ui::LocalizationController>()->SetLanguage(language);
    services->AddComponent<protocol::MessageConf>();
    auto* mc = services->AddComponent<protocol::MessageController>();
    protocol::MessageController::HostLink link;
    // What the controller sends is appended to frames, where a test can inspect it. The lambda
    // captures this, so the link must not be used after the fixture is gone.
    link.sendData = [this](const protocol::Bytes& b) { frames.push_back(b); };
    link.isConnected = [] { return true; };
    mc->SetHostLink(link);
    recv = services->AddComponent<host::RecvDataManager>();
    recv->SetIsConnected(true);
    proxy = services->AddComponent<program::ScratchProgrammingProxy>();
    services->AddComponent<program::ScratchProgrammingController>();
    services->AddComponent<download::ScratchDownloadController>();

    auto* root = engine::RectTransform::Create("UIRoot");
    camera->gameObject()->SetParent(root->gameObject());
    mgr = root->gameObject()->AddComponent<ui::UIManager>();
    Frames(1);
}

void WorkspaceTest::OpenEditor() {
    engine::GameObject* go = mgr->OpenView(editor::workspace::ScratchProgrammingView::PATH);
    // A failed ASSERT returns from this method only, leaving view unset; the calling SetUp still
    // runs on.
    ASSERT_NE(go, nullptr);
    view = go->GetComponent<editor::workspace::ScratchProgrammingView>();
    ASSERT_NE(view, nullptr);
    Frames(3);
}

void WorkspaceTest::TearDown() {
    UiTest::TearDown();
    shell::Adapter::Reset();
    // Released last, so the resource path stays set through the base teardown.
    _resources.reset();
}

engine::GameObject* WorkspaceTest::Element(const std::string& path) const { return view->gameObject()->Find(path); }

Vector2 WorkspaceTest::Centre(engine::GameObject* go) { return go->GetComponent<engine::RectTransform>()->worldRect().center(); }

void WorkspaceTest::Tap(engine::GameObject* go) {
    ASSERT_NE(go, nullptr);
    Tap(Centre(go));
}

void WorkspaceTest::Tap(Vector2 p) {
    Press(p);
    Release();
}

// Adding 0.5 rounds to the nearest frame of 0.02 s, and one extra frame carries the hold past the
// limit: 1.2 s gives 60 + 1 = 61 frames.
void WorkspaceTest::Hold(double seconds) { Frames(static_cast<int>(seconds / 0.02 + 0.5) + 1); }

InstructionItemBase* WorkspaceTest::DragFromPalette(const std::string& category, int32_t code, Vector2 to) {
    Tap(Element("Categories/" + category + "Toggle"));
    engine::GameObject* panel = Element(category + "ModulePanel");
    // ASSERT needs a void function, so failures here are recorded with EXPECT and followed by an
    // explicit null return.
    EXPECT_TRUE(panel && panel->activeSelf()) << category;
    if (!panel) return nullptr;
    InstructionItemBase* tmpl = nullptr;
    for (auto* b : panel->GetComponentsInChildren<InstructionItemBase>())
        if (b->instructionItemType == code) tmpl = b;
    EXPECT_NE(tmpl, nullptr) << code;
    if (!tmpl) return nullptr;
    // The new block is recognised as the pointer missing from this snapshot, so it has to be taken
    // before the drag.
    const auto before = AllBlocks();
    DragTo(On(tmpl), to);
    Frames(1);
    for (auto* b : AllBlocks())
        if (std::find(before.begin(), before.end(), b) == before.end()) return b;
    return nullptr;
}

Vector2 WorkspaceTest::On(InstructionItemBase* b, float dx, float dy) {
    engine::Vector3 c[4];
    b->rectTransform()->GetWorldCorners(c);
    // World y grows upwards, so going down subtracts: a corner at (100, 500) with the defaults
    // gives (124, 480).
    return {c[1].x + dx, c[1].y - dy};
}

Vector2 WorkspaceTest::Below(InstructionItemBase* b, float dx, float dy) {
    engine::Vector3 c[4];
    b->rectTransform()->GetWorldCorners(c);
    return {c[0].x + dx, c[0].y - dy};
}

std::vector<InstructionItemBase*> WorkspaceTest::AllBlocks() const {
    std::vector<InstructionItemBase*> out;
    // Blocks marked for destruction can still hang under the root; counting them would upset size
    // checks and the before/after comparison in DragFromPalette.
    for (auto* b : view->blockRoot()->gameObject()->GetComponentsInChildren<InstructionItemBase>(true))
        if (!b->gameObject()->IsDestroyPending()) out.push_back(b);
    return out;
}

bool WorkspaceTest::Active(const std::string& path) const {
    engine::GameObject* go = Element(path);
    return go && go->activeInHierarchy();
}

std::string WorkspaceTest::TipText() const {
    auto* tip = mgr->GetView<editor::views::AutoDestroyTipsView>(editor::views::AutoDestroyTipsView::PATH);
    // A tip view may exist without showing; it counts only while on the UI layer.
    if (!tip || tip->gameObject()->layer() != engine::LAYER_UI || !tip->tipsText) return "";
    return tip->tipsText->text();
}

std::string WorkspaceTest::Picture(const std::string& name) {
    // Draws the current state first, so the comparison doesn't use an older image.
    renderer->Render();
    return CompareWithReference(*renderer, "workspace/" + name);
}

}  // namespace bbtest
