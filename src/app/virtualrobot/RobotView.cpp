/*
 * Draws the service's simulated robot in its world and turns taps and drags into calls on the
 * service. Update rebuilds the floor when the world's version changes, refreshes the labels, and
 * passes the robot's state to Show, which writes only what differs from the last time. BuildFloor
 * sets the scale and centre that ToArena and FromArena share, and clears _shownOnce so that the
 * next Show writes everything. During a drag the pointer handlers move the robot on screen, and
 * the service learns the new place only when the drag ends.
 */
#include "app/virtualrobot/RobotView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/virtualrobot/VirtualRobotService.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "platform/engine/ui/Text.h"
#include "ui/Localization.h"
#include "ui/LocalizationController.h"

namespace app::virtualrobot {

namespace {
constexpr engine::Color WALL{0.88f, 0.51f, 0.24f, 1};  // bricks, so they never pass for a line
constexpr double MARGIN_CM = 5;

// Whole numbers only. A value such as -0.4 rounds to negative zero, which prints as "-0", so that
// text is replaced by "0".
std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", std::round(v));
    return std::string(buf) == "-0" ? "0" : buf;
}

// Grey value 0 (white floor) to 100 (dark line): the darker, the higher the reading.
engine::Color GreyColor(double value) {
    // 0 gives 1.0, 50 gives 0.625 and 100 gives 0.25, so the darkest patch is still a dark grey
    // and not black. Values outside 0 to 100 are clamped.
    float g = 1.0f - float(std::clamp(value, 0.0, 100.0) / 100.0) * 0.75f;
    return {g, g, g, 1};
}
}  // namespace

void RobotView::Transfer(engine::PrefabArchive& a) {
    a.Field("arena", arena);
    a.Field("floorRoot", floorRoot);
    a.Field("robot", robot);
    a.Field("neck", neck);
    a.Field("body", body);
    a.Field("eyeLed", eyeLed);
    a.Field("neckLed", neckLed);
    a.Field("bottomLed", bottomLed);
    a.Field("wheelLeft", wheelLeft);
    a.Field("wheelRight", wheelRight);
    a.Field("suction", suction);
    a.Field("lightSwatches", lightSwatches);
    a.Field("distanceValue", distanceValue);
    a.Field("touchValue", touchValue);
    a.Field("greyValue", greyValue);
    a.Field("neckValue", neckValue);
    a.Field("suctionValue", suctionValue);
    a.Field("soundValue", soundValue);
    a.Field("displayValue", displayValue);
    a.Field("status", status);
    a.Field("note", note);
    a.Field("resetButton", resetButton);
    a.Field("speed1Button", speed1Button);
    a.Field("speed2Button", speed2Button);
    a.Field("stepButton", stepButton);
    a.Field("worldButton", worldButton);
    a.Field("worldLabel", worldLabel);
    a.Field("saveStepsButton", saveStepsButton);
}

// Returns null when the layout cannot be loaded or has no RobotView on its top object; the reason
// goes to `why`, which may be null.
RobotView* RobotView::Create(engine::GameObject* parent, std::string* why) {
    std::string err;
    auto prefab = engine::Prefab::Load(PATH, &err);
    if (!prefab) {
        if (why) *why = err;
        return nullptr;
    }
    engine::GameObject* go = prefab->Instantiate(parent);
    auto* view = go ? go->GetComponent<RobotView>() : nullptr;
    if (!view && why) *why = std::string(PATH) + " has no RobotView";
    return view;
}

VirtualRobotService* RobotView::Service() const { return VirtualRobotService::instance(); }

std::string RobotView::Say(const std::string& key) const { return ui::LocalizationController::Get(key); }

engine::Color RobotView::LedColor(int code) {
    switch (code) {
        case 1: return {0.91f, 0.26f, 0.24f, 1};
        case 2: return {0.22f, 0.74f, 0.36f, 1};
        case 3: return {0.20f, 0.47f, 0.93f, 1};
        case 4: return {0.98f, 0.80f, 0.18f, 1};
        default: return {0.80f, 0.82f, 0.86f, 1};  // off
    }
}

void RobotView::Start() {
    // Each button is optional in the layout. The handlers look the service up at every tap, so a
    // tap without a service does nothing.
    if (resetButton)
        resetButton->onClick.Add([this] {
            if (auto* s = Service()) s->ResetRobot();
        });
    if (speed1Button)
        speed1Button->onClick.Add([this] {
            if (auto* s = Service()) {
                // Choosing a speed also leaves stepping, so a run held by the step button is no
                // longer held.
                s->SetStepping(false);
                s->SetSpeed(1);
            }
        });
    if (speed2Button)
        speed2Button->onClick.Add([this] {
            if (auto* s = Service()) {
                s->SetStepping(false);
                s->SetSpeed(2);
            }
        });
    if (stepButton)
        stepButton->onClick.Add([this] {
            auto* s = Service();
            if (!s) return;
            if (!s->stepping())
                s->SetStepping(true);  // the first tap holds the run; each further tap runs one record
            else
                s->StepOne();
        });
    if (worldButton)
        worldButton->onClick.Add([this] {
            auto* s = Service();
            if (!s) return;
            const auto names = VirtualRobotService::WorldNames();
            if (names.empty()) return;
            // Steps through the names in a circle: with a, b, c the tap goes from a to b and from
            // c back to a. A current world that is not in the list also leads to the first name.
            auto at = std::find(names.begin(), names.end(), s->worldName());
            s->ChooseWorld(at == names.end() || at + 1 == names.end() ? names.front() : *(at + 1));
        });
    if (saveStepsButton)
        saveStepsButton->onClick.Add([this] {
            if (auto* s = Service()) s->ExportTraceToDocuments();
        });
}

std::string RobotView::WorldTitle(const std::string& name) {
    const std::string key = "ui.robot_view.worlds." + name;
    std::string title = ui::LocalizationController::Get(key);
    // rfind with position 0 tests only the beginning of the text, so a result starting with "[["
    // counts as no title.
    if (title.empty() || title.rfind("[[", 0) == 0) title = name;  // a world of its own, without a text
    std::string said = ui::LocalizationController::Get("ui.robot_view.play_area");
    // Replaces the first placeholder only; without one the text stays as it is and the title does
    // not appear.
    if (auto at = said.find("{0}"); at != std::string::npos) said.replace(at, 3, title);
    return said;
}

// World centimetres to arena units, counted from the arena's centre. With _cx = 50 and _scale = 4,
// x = 60 lands 40 units right of the centre.
engine::Vector2 RobotView::ToArena(double x, double y) const {
    return {float((x - _cx) * _scale), float((y - _cy) * _scale)};
}

// The exact inverse of ToArena. It divides by _scale, which BuildFloor keeps above zero.
void RobotView::FromArena(engine::Vector2 p, double& x, double& y) const {
    x = _cx + p.x / _scale;
    y = _cy + p.y / _scale;
}

engine::Vector2 RobotView::FromPivot(engine::Vector2 local) const {
    // Floor elements sit on the arena's centre; a local point counts from its pivot.
    const engine::Rect r = arena->rect();
    // For an arena 400 wide with its pivot on the left edge, r.x is 0 and a local x of 200 becomes
    // 0, the centre. With a centred pivot r.x is -200 and nothing changes.
    return {local.x - (r.x + r.width / 2), local.y - (r.y + r.height / 2)};
}

void RobotView::BuildFloor() {
    for (auto* e : _floor) engine::GameObject::Destroy(e->gameObject());
    _floor.clear();
    if (!arena) return;
    // Fit the world's extent (its walls, obstacles, patches and start) into the arena.
    double x0 = _world.startX - 30, x1 = _world.startX + 30, y0 = _world.startY - 30, y1 = _world.startY + 30;
    // The extent starts as a 60 cm square around the start point, so a world without obstacles or
    // patches still has a size to divide by.
    auto grow = [&](double ax, double ay, double bx, double by) {
        x0 = std::min(x0, ax), y0 = std::min(y0, ay), x1 = std::max(x1, bx), y1 = std::max(y1, by);
    };
    for (const auto& o : _world.obstacles) {
        // A positive radius marks a round obstacle, whose x and y are its centre; otherwise they
        // are the corner with the smallest coordinates. The drawing loop below makes the same
        // distinction.
        if (o.radius > 0)
            grow(o.x - o.radius, o.y - o.radius, o.x + o.radius, o.y + o.radius);
        else
            grow(o.x, o.y, o.x + o.width, o.y + o.height);
    }
    for (const auto& p : _world.grey) grow(p.x, p.y, p.x + p.width, p.y + p.height);
    x0 -= MARGIN_CM, y0 -= MARGIN_CM, x1 += MARGIN_CM, y1 += MARGIN_CM;
    const engine::Vector2 size = arena->size();
    // One scale for both axes keeps shapes undistorted, and the smaller ratio makes both fit: 200
    // x 100 cm in an arena of 600 x 400 gives min(3, 4) = 3.
    _scale = float(std::min(size.x / (x1 - x0), size.y / (y1 - y0)));
    // Catches an arena that has no size yet, and also NaN, which a plain `<= 0` test would let
    // through.
    if (!(_scale > 0)) _scale = 1;
    _cx = (x0 + x1) / 2;
    _cy = (y0 + y1) / 2;

    engine::RectTransform* parent = floorRoot ? floorRoot : arena;
    auto place = [&](const std::string& name, double x, double y, double w, double h, engine::Color c, float radius) {
        auto* rt = engine::RectTransform::Create(name, parent);
        rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rt->SetPivot({0.5f, 0.5f});
        // place takes a corner and a size, but the element is positioned by its centre: x = 10
        // with w = 20 is placed at 20.
        rt->SetAnchoredPosition(ToArena(x + w / 2, y + h / 2));
        rt->SetSizeDelta({float(w * _scale), float(h * _scale)});
        auto* img = rt->gameObject()->AddComponent<engine::Image>();
        img->SetColor(c);
        // Floor pieces stay out of pointer hits, so they do not take the press that starts a drag.
        img->raycastTarget = false;
        img->cornerRadius = radius;
        _floor.push_back(rt);
    };
    // Patches first, so that walls lie over them.
    for (size_t i = 0; i < _world.grey.size(); ++i) {
        const auto& p = _world.grey[i];
        place("Patch" + std::to_string(i), p.x, p.y, p.width, p.height, GreyColor(p.value), 0);
    }
    for (size_t i = 0; i < _world.obstacles.size(); ++i) {
        const auto& o = _world.obstacles[i];
        if (o.radius > 0)
            place("Obstacle" + std::to_string(i), o.x - o.radius, o.y - o.radius, 2 * o.radius, 2 * o.radius, WALL,
                  float(o.radius * _scale));
        else
            place("Obstacle" + std::to_string(i), o.x, o.y, o.width, o.height, WALL, 0);
    }
    if (robot) {
        const float d = float(2 * sim::SimWorld::ROBOT_RADIUS * _scale);
        robot->SetSizeDelta({d, d});
        // A corner radius of half the side turns the square into a circle.
        if (body) body->cornerRadius = d / 2;
        if (bottomLed) bottomLed->cornerRadius = bottomLed->rectTransform()->size().x / 2;
    }
    // The same robot position now maps to another point of the arena, so the comparisons in Show
    // must not skip it.
    _shownOnce = false;
}

void RobotView::SetText(engine::Text* t, std::string& shown, const std::string& value) {
    // Until the first full Show the text is written even if it equals the stored one.
    if (!t || (shown == value && _shownOnce)) return;
    shown = value;
    t->SetText(value);
}

void RobotView::Show(const sim::SimRobot& r) {
    if (robot && (!_shownOnce || r.x != _x || r.y != _y)) robot->SetAnchoredPosition(ToArena(r.x, r.y));
    if (robot && (!_shownOnce || r.heading != _heading)) robot->SetLocalRotation(float(r.heading));
    if (neck && (!_shownOnce || r.neckHorizontal != _neckAngle)) neck->SetLocalRotation(float(r.neckHorizontal));
    // Kept for the next comparison, and also read by the drag handlers as the place where the
    // robot is drawn.
    _x = r.x, _y = r.y, _heading = r.heading, _neckAngle = r.neckHorizontal;

    // leds, images and lightSwatches share one order: eye, neck, bottom, wheels. Both wheels have
    // a single colour, so index 3 also paints the right wheel.
    const std::array<int, 4> leds{r.eyeLed.color, r.neckLed.color, r.bottomLed.color, r.wheelLed.color};
    const std::array<engine::Image*, 4> images{eyeLed, neckLed, bottomLed, wheelLeft};
    for (size_t i = 0; i < leds.size(); ++i) {
        if (_shownOnce && leds[i] == _leds[i]) continue;
        if (images[i]) images[i]->SetColor(LedColor(leds[i]));
        if (i < lightSwatches.size() && lightSwatches[i]) lightSwatches[i]->SetColor(LedColor(leds[i]));
        if (i == 3 && wheelRight) wheelRight->SetColor(LedColor(leds[i]));
    }
    _leds = leds;
    // Off is drawn as a fully transparent colour; the object itself stays active.
    if (suction && (!_shownOnce || int(r.suction) != _suctionOn))
        suction->SetColor(r.suction ? engine::Color{0.20f, 0.47f, 0.93f, 0.85f} : engine::Color{0, 0, 0, 0});
    _suctionOn = r.suction;

    // What the sensors read where the robot stands.
    const double distance = _world.DistanceAlong(r.x, r.y, r.heading);
    // A distance at the maximum range means that nothing was met, so a word is shown instead of a
    // number.
    SetText(distanceValue, _tDistance, distance >= sim::SimWorld::MAX_RANGE ? Say("ui.robot_view.nothing") : Number(distance) + " cm");
    SetText(touchValue, _tTouch, Say(r.blocked ? "ui.robot_view.yes" : "ui.robot_view.no"));
    SetText(greyValue, _tGrey, Number(_world.GreyAt(r.x, r.y)));
    SetText(neckValue, _tNeck, Number(r.neckHorizontal) + "° / " + Number(r.neckVertical) + "°");
    SetText(suctionValue, _tSuction, Say(r.suction ? "ui.robot_view.on" : "ui.robot_view.off"));
    SetText(soundValue, _tSound, r.sounds.empty() ? Say("ui.robot_view.none") : r.sounds.back());
    SetText(displayValue, _tDisplay, r.display.empty() ? Say("ui.robot_view.none") : r.display);
    // Set last, since every comparison above depends on it.
    _shownOnce = true;
}

void RobotView::Update() {
    auto* s = Service();
    if (!s) return;
    if (s->worldVersion() != _worldVersion) {
        _worldVersion = s->worldVersion();
        // The view keeps its own world, so the floor, the sensor readings and the drop test all
        // use the one that was drawn.
        _world = s->world();
        BuildFloor();
    }
    if (worldLabel) {
        // Written again when the world or the language changed.
        std::string shownFor = s->worldName() + "\n" + ui::Localization::Language();
        if (shownFor != _worldShown) {
            _worldShown = std::move(shownFor);
            worldLabel->SetText(WorldTitle(s->worldName()));
        }
    }
    // Status line: what the robot is doing.
    std::string st;
    // A playing file comes before the connection state: stepping is named first, then the speed,
    // where anything above 1.5 reads as double.
    if (s->FilePlaying())
        st = Say(s->stepping() ? "ui.robot_view.stepping" : (s->speed() > 1.5 ? "ui.robot_view.running_2x" : "ui.robot_view.running_1x"));
    else if (s->IsConnectedRobotVirtual())
        st = Say("ui.virtual_robot.connected");
    else
        st = Say(s->IsRunning() ? "ui.virtual_robot.connecting" : "ui.robot_view.ready");
    // Read before Show sets the flag again, so the status and the note are also rewritten after a
    // new floor.
    const bool first = !_shownOnce;
    if (status && (first || st != _tStatus)) {
        _tStatus = st;
        status->SetText(st);
    }
    const std::string noteText = s->FileHasInertBlocks() ? Say("ui.robot_view.inert_note") : std::string();
    if (note && (first || noteText != _tNote)) {
        _tNote = noteText;
        note->SetText(noteText);
    }
    // Showing the service's state during a drag would pull the robot back from under the pointer.
    if (!_dragging) Show(s->RobotNow());
}

// Prefers the camera of the press, then that of the root canvas; null when there is no canvas
// above.
const engine::Camera* RobotView::EventCamera(const engine::PointerEventData& e) const {
    if (e.pressEventCamera) return e.pressEventCamera;
    auto* canvas = gameObject()->GetComponentInParent<engine::Canvas>();
    if (canvas && canvas->rootCanvas()) canvas = canvas->rootCanvas();
    return canvas ? canvas->camera() : nullptr;
}

void RobotView::OnBeginDrag(engine::PointerEventData& e) {
    _dragging = false;
    if (!arena || !robot) return;
    engine::Vector2 local;
    // Tests where the press began, not where the pointer is now, as it may have moved off the
    // robot before the drag was recognised.
    if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(arena, e.pressPosition, EventCamera(e), local))
        return;
    double x, y;
    FromArena(FromPivot(local), x, y);
    // Only a drag that starts on the robot moves it.
    if (std::hypot(x - _x, y - _y) > sim::SimWorld::ROBOT_RADIUS * 1.5) return;
    _dragging = true;
    // Keeps the grabbed point under the pointer: a robot at x = 50 pressed at 47 gives an offset
    // of 3, so a pointer at 60 puts it at 63.
    _dragDx = _x - x;
    _dragDy = _y - y;
    e.Use();
}

void RobotView::OnDrag(engine::PointerEventData& e) {
    if (!_dragging) return;
    engine::Vector2 local;
    if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(arena, e.position, EventCamera(e), local)) return;
    double x, y;
    FromArena(FromPivot(local), x, y);
    // Starts from the current state and replaces only the position, so heading and lights stay as
    // they are, while Show reads the sensors at the dragged place.
    sim::SimRobot r = Service() ? Service()->RobotNow() : sim::SimRobot{};
    r.x = x + _dragDx;
    r.y = y + _dragDy;
    Show(r);
}

void RobotView::OnEndDrag(engine::PointerEventData& e) {
    if (!_dragging) return;
    // Takes in the final pointer position, so that _x and _y hold the drop point for the test
    // below.
    OnDrag(e);
    // Cleared before the service is looked up, so Update can show the robot again whichever way
    // this ends.
    _dragging = false;
    auto* s = Service();
    if (!s) return;
    // A robot dropped into a wall goes back where it was.
    if (_world.Collides(_x, _y)) {
        Show(s->RobotNow());
        return;
    }
    // Only a free place reaches the service, with the heading that is on screen.
    s->PlaceRobot(_x, _y, _heading);
}

}  // namespace app::virtualrobot
