#pragma once
// RobotView: a top-down view of the virtual robot in its world (layout
// "ui/robot_view/robot_view"): walls and obstacles, grey patches and lines, the robot with its
// heading, the colours of its eye, neck, bottom and wheel lights, its neck angle and suction, and
// what its distance, touch and grey sensors read, the sound it plays and the text it shows.
// Dragging the robot places it; the buttons reset it, set the speed of a file run (1x, 2x), run
// one record at a time, switch to the next shipped world ("Play area: …") and save the last
// file run's steps for a teacher (VirtualRobotService::ExportTraceToDocuments).
//
// Each frame it reads the robot's state from VirtualRobotService (RobotNow) and touches only what
// changed: the robot's transform when it moved, a light's colour when it changed, a text when its
// value changed. The floor is built once per world (one element per obstacle or patch), so a
// frame costs the same however many things the world holds.
#include <array>
#include <string>
#include <vector>

#include "platform/engine/input/EventData.h"
#include "platform/engine/prefab/ComponentRegistry.h"
#include "platform/engine/scene/Component.h"
#include "sim/SimRobot.h"
#include "sim/SimWorld.h"

namespace engine {
class GameObject;
class Button;
class Camera;
class Image;
class PrefabArchive;
class RectTransform;
class Text;
}  // namespace engine

namespace app::virtualrobot {

class VirtualRobotService;

class RobotView : public engine::Component,
                  public engine::IBeginDragHandler,
                  public engine::IDragHandler,
                  public engine::IEndDragHandler {
public:
    static constexpr const char* PATH = "ui/robot_view/robot_view";
    // Makes the view from its layout under `parent` (a screen's canvas or panel); none (and a
    // reason) when the layout cannot be read.
    static RobotView* Create(engine::GameObject* parent, std::string* why = nullptr);

    // Layout fields.
    engine::RectTransform* arena = nullptr;    // the floor; the world is fitted into it
    engine::RectTransform* floorRoot = nullptr;  // holds the obstacles and patches
    engine::RectTransform* robot = nullptr;    // turns with the heading
    engine::RectTransform* neck = nullptr;     // turns with the neck angle, carries the eye
    engine::Image* body = nullptr;
    engine::Image* eyeLed = nullptr;
    engine::Image* neckLed = nullptr;
    engine::Image* bottomLed = nullptr;
    engine::Image* wheelLeft = nullptr;
    engine::Image* wheelRight = nullptr;
    engine::Image* suction = nullptr;
    // Swatches beside the readings, large enough to tell the colours: eye, neck, bottom, wheels.
    std::vector<engine::Image*> lightSwatches;
    engine::Text* distanceValue = nullptr;
    engine::Text* touchValue = nullptr;
    engine::Text* greyValue = nullptr;
    engine::Text* neckValue = nullptr;
    engine::Text* suctionValue = nullptr;
    engine::Text* soundValue = nullptr;
    engine::Text* displayValue = nullptr;
    engine::Text* status = nullptr;
    engine::Text* note = nullptr;  // what the grey frames on the blocks mean, while they show
    engine::Button* resetButton = nullptr;
    engine::Button* speed1Button = nullptr;
    engine::Button* speed2Button = nullptr;
    engine::Button* stepButton = nullptr;
    engine::Button* worldButton = nullptr;
    engine::Text* worldLabel = nullptr;
    engine::Button* saveStepsButton = nullptr;

    // The world's name as the world button says it ("ui.robot_view.worlds.<name>", else the name).
    static std::string WorldTitle(const std::string& name);

    void Transfer(engine::PrefabArchive& a);
    void Start() override;
    void Update() override;
    unsigned UpdateMask() const override { return kUpdate; }

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

    // Centimetres per UI unit of the arena, and the world point at the arena's centre.
    float scale() const { return _scale; }
    // World centimetres to the arena's local UI units, and back.
    engine::Vector2 ToArena(double x, double y) const;
    void FromArena(engine::Vector2 p, double& x, double& y) const;
    // A point in the arena's own coordinates (from its pivot) to the centre-based ones above.
    engine::Vector2 FromPivot(engine::Vector2 local) const;
    // The number of floor elements (obstacles and patches) built for the world.
    size_t FloorElements() const { return _floor.size(); }
    // Colour of a light's colour code (0 off, 1 red, 2 green, 3 blue, 4 yellow).
    static engine::Color LedColor(int code);

private:
    VirtualRobotService* Service() const;
    const engine::Camera* EventCamera(const engine::PointerEventData& e) const;
    void BuildFloor();
    void Show(const sim::SimRobot& r);
    void SetText(engine::Text* t, std::string& shown, const std::string& value);
    std::string Say(const std::string& key) const;

    uint64_t _worldVersion = ~uint64_t(0);
    sim::SimWorld _world;
    float _scale = 1;         // UI units per centimetre
    double _cx = 0, _cy = 0;  // world point at the arena's centre
    std::vector<engine::RectTransform*> _floor;
    bool _dragging = false;
    double _dragDx = 0, _dragDy = 0;

    // What is on screen now, so that only changes are written.
    bool _shownOnce = false;
    double _x = 0, _y = 0, _heading = 0, _neckAngle = 0;
    std::array<int, 4> _leds{-1, -1, -1, -1};
    int _suctionOn = -1;
    std::string _worldShown, _tNote;
    std::string _tDistance, _tTouch, _tGrey, _tNeck, _tSuction, _tSound, _tDisplay, _tStatus;
};

BB_REGISTER_COMPONENT(RobotView);

}  // namespace app::virtualrobot
