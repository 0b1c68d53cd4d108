/*
 * Builds a start screen in code and keeps its robot status text current. Build lays out the title
 * bar, three cards and a hint; the first card calls ConnectRobot, which starts an attempt and a
 * timer for the case that nobody answers. Results arrive through RecvDataManager's handler, joined
 * in Start and left in OnDestroy. The status text and the screen itself are held by weak
 * references in callbacks, since either may be destroyed first.
 */
#include "app/StartScreen.h"

#include "connection/ScanningController.h"
#include "host/RecvDataManager.h"
#include "platform/engine/core/Console.h"
#include "platform/engine/core/Delegate.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/time/FrameLoop.h"

namespace app {

namespace {
using namespace engine;

// The text stretches with its parent and stays 24 units smaller on each axis, so in the 110 high
// title bar it is 86 high. Title and RobotStatus cover the same area and are kept apart only by
// left and right alignment.
Text* AddText(RectTransform* parent, const std::string& name, const std::string& text, float size, Color color,
              TextAnchor align) {
    auto* rt = RectTransform::Create(name, parent);
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({-24, -24});
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(size);
    t->SetColor(color);
    t->SetAlignment(align);
    return t;
}
}  // namespace

StartScreen* StartScreen::Build(Camera* camera) {
    auto* root = RectTransform::Create("StartScreen");
    auto* canvas = root->gameObject()->AddComponent<Canvas>();
    canvas->worldCamera = camera;
    auto* scaler = root->gameObject()->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1280, 800};
    scaler->matchWidthOrHeight = 1;

    auto* bar = RectTransform::Create("TitleBar", root);
    bar->SetAnchors({0, 1}, {1, 1});
    bar->SetPivot({0.5f, 1});
    // With the anchors spanning the top edge, a width of 0 means the full parent width, while 110
    // is the real height.
    bar->SetSizeDelta({0, 110});
    bar->gameObject()->AddComponent<Image>()->SetColor(Color(0.2f, 0.5f, 0.95f, 1));
    AddText(bar, "Title", "积木编程 botblocks", 52, Color(1, 1, 1, 1), TextAnchor::MiddleLeft)->settings.fontStyle =
        FontStyle::Bold;
    Text* status = AddText(bar, "RobotStatus", "未连接机器人 No robot", 30, Color(1, 1, 1, 1), TextAnchor::MiddleRight);
    auto* screen = root->gameObject()->AddComponent<StartScreen>();
    screen->_status = WeakRef<Text>(status);
    WeakRef<StartScreen> self(screen);

    const char* labels[] = {"连接机器人\nConnect robot", "新建项目\nNew project", "打开项目\nOpen project"};
    const Color colors[] = {Color(1, 0.62f, 0.1f, 1), Color(0.3f, 0.75f, 0.35f, 1), Color(0.6f, 0.4f, 0.9f, 1)};
    for (int i = 0; i < 3; ++i) {
        Button* card = Button::Create(root->gameObject(), "Card" + std::to_string(i), labels[i]);
        auto* rt = card->rectTransform();
        // The cards sit at x = -380, 0 and 380. At 320 wide each, that leaves gaps of 60 between
        // them.
        rt->SetAnchoredPosition({-380.f + 380.f * i, -20});
        rt->SetSizeDelta({320, 260});
        card->useStyleColors = false;  // each card keeps its own colour
        card->targetGraphic->SetColor(colors[i]);
        // The cast is unchecked, so it relies on Button::Create making an Image as the target
        // graphic.
        static_cast<Image*>(card->targetGraphic.get())->cornerRadius = 36;
        card->label->SetFontSize(40);
        card->label->SetColor(Color(1, 1, 1, 1));
        const std::string what = labels[i];
        // Everything is captured by value because the handler outlives Build and its local arrays.
        // All cards log their label; card 0 also connects.
        card->onClick.Add([what, self, i] {
            Console::Info("start screen: " + what);
            if (i == 0)
                if (StartScreen* s = self.get()) s->ConnectRobot();
        });
    }
    auto* hint = RectTransform::Create("Hint", root);
    hint->SetAnchors({0, 0}, {1, 0});
    hint->SetPivot({0.5f, 0});
    hint->SetAnchoredPosition({0, 40});
    hint->SetSizeDelta({-120, 100});
    AddText(hint, "Text", "拖动积木来编写程序，然后点击运行。Drag blocks to build a program, then tap Run.", 32,
            Color(0.13f, 0.16f, 0.22f, 1), TextAnchor::LowerCenter);
    return screen;
}

// True means only that an attempt was started, not that a robot answered; false means there is no
// scanning controller.
bool StartScreen::ConnectRobot() {
    auto* sc = connection::ScanningController::instance();
    if (!sc) return false;
    if (!sc->connected()) SetRobotStatus("正在连接… Connecting…");
    sc->HotspotUdpConnect();
    // No reply to any of the attempt's broadcasts: say so instead of "Connecting…" for good.
    _noReply.Cancel();
    // The time all broadcasts take, in seconds, plus one second for a late reply: 5 broadcasts at
    // 1000 ms would give 5 * 1000 / 1000.0 + 1.0 = 6 seconds.
    const double wait = sc->maxBroadcasts * sc->broadcastIntervalMs / 1000.0 + 1.0;
    WeakRef<StartScreen> self(this);
    // Runs on unscaled time, so a changed game speed does not alter the wait. When it fires, the
    // screen and controller are looked up again, and any reply or connection since then keeps the
    // text as it is.
    _noReply = FrameLoop::Main().Delay(
        wait,
        [self] {
            StartScreen* s = self.get();
            auto* c = connection::ScanningController::instance();
            if (s && c && !c->broadcastReceived() && !c->connected()) s->SetRobotStatus(NO_ROBOT_FOUND);
        },
        TimeKind::Unscaled);
    return true;
}

void StartScreen::SetRobotStatus(const std::string& text) {
    if (Text* t = _status.get()) t->SetText(text);
}

std::string StartScreen::robotStatus() const {
    Text* t = _status.get();
    return t ? t->text() : std::string();
}

void StartScreen::Start() {
    if (auto* r = host::RecvDataManager::instance())
        r->scanningResultHandler.Add(Delegate<void(bool)>::Member(this, &StartScreen::OnConnectResult));
}

void StartScreen::OnDestroy() {
    // Cancelled first so that no timer is left pending for a destroyed screen.
    _noReply.Cancel();
    if (auto* r = host::RecvDataManager::instance())
        r->scanningResultHandler.Remove(Delegate<void(bool)>::Member(this, &StartScreen::OnConnectResult));
}

void StartScreen::OnConnectResult(bool connected) {
    auto* r = host::RecvDataManager::instance();
    std::string ip = r ? r->ip() : std::string();
    // The host's address is preferred; the scanning controller's is used only when that one is
    // empty.
    if (auto* sc = connection::ScanningController::instance(); ip.empty() && sc) ip = sc->ip;
    // The address follows after a space only if one is known. The pending timer is not cancelled
    // here, because its callback tests the connection itself.
    SetRobotStatus(connected ? "机器人已连接 Robot connected" + (ip.empty() ? std::string() : " " + ip)
                             : "未连接机器人 No robot");
}

}  // namespace app
