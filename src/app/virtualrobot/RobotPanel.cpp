/*
 * Shows a RobotView inside the holder and keeps it scaled to the room there. Awake makes the view,
 * and Start and Update call Fit again, because the holder's size can change after that. Fit
 * returns early unless the size differs from the one it handled last.
 */
#include "app/virtualrobot/RobotPanel.h"

#include <algorithm>
#include <string>

#include "app/virtualrobot/RobotView.h"
#include "platform/engine/core/Delegate.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"
#include "shell/DebugUtil.h"
#include "ui/AspectLayout.h"  // registers the component the layout uses
#include "ui/UIManager.h"

namespace app::virtualrobot {

RobotPanel* RobotPanel::OpenView() {
    auto* mgr = ui::UIManager::instance();
    return mgr ? mgr->OpenView<RobotPanel>(PATH) : nullptr;
}

void RobotPanel::CloseView() {
    if (auto* mgr = ui::UIManager::instance()) mgr->CloseView(PATH);
}

void RobotPanel::Awake() {
    BaseView::Awake();
    if (closeBtn) closeBtn->onClick.Add(engine::Delegate<void()>::Free(&RobotPanel::CloseView));
    MakeView();
}

void RobotPanel::Start() {
    BaseView::Start();
    Fit();
}

void RobotPanel::MakeView() {
    // Needs the holder from the layout, and makes no second view when called again.
    if (!holder || _view) return;
    std::string why;
    _view = RobotView::Create(holder->gameObject(), &why);
    if (!_view) {
        shell::DebugUtil::MyLogError("robot panel: no robot view: {0}", why);
        return;
    }
    // At the top of the room, centred across it.
    auto* rt = _view->gameObject()->GetComponent<engine::RectTransform>();
    // Anchor and pivot are both the middle of the top edge, so scaling shrinks the view towards
    // that point and it stays at the top.
    rt->SetAnchors({0.5f, 1}, {0.5f, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetAnchoredPosition({0, 0});
    Fit();
}

void RobotPanel::Update() {
    BaseView::Update();
    Fit();
}

void RobotPanel::Fit() {
    if (!_view || !holder) return;
    const engine::Vector2 room = holder->size();
    // The stored size starts at -1, which no real room has, so the first call gets past this test.
    if (room.x == _fitW && room.y == _fitH) return;
    _fitW = room.x;
    _fitH = room.y;
    auto* rt = _view->gameObject()->GetComponent<engine::RectTransform>();
    const engine::Vector2 designed = rt->sizeDelta();
    if (designed.x <= 0 || designed.y <= 0) return;
    // The smaller ratio lets both sides fit: a room of 300 x 400 for a view of 600 x 1000 gives
    // min(0.5, 0.4) = 0.4. The lower bound of 0.1 keeps the scale above zero in an empty room.
    _scale = std::max(0.1f, std::min(room.x / designed.x, room.y / designed.y));
    rt->SetLocalScale({_scale, _scale, 1});
}

void RobotPanel::Transfer(engine::PrefabArchive& a) {
    a.Field("holder", holder);
    a.Field("closeBtn", closeBtn);
}

}  // namespace app::virtualrobot
