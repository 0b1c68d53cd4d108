#pragma once
// RobotPanel: the robot view as a panel over the right side of whatever screen is open (layout
// "ui/robot_view/robot_panel"; on a portrait screen it takes the lower part). It is a view of the
// view manager, so it opens and closes like a dialog (the back key closes it), but only the
// panel itself takes pointer input: the screen beside it stays usable, and the blocks of a live
// run light up there while the robot moves here.
//
// Awake makes the RobotView from its own layout inside `holder` (so it is there as soon as the
// panel opens); the view keeps its designed size and is scaled to fit the holder, checked once a
// frame (one size comparison).
#include "platform/engine/prefab/ComponentRegistry.h"
#include "ui/BaseView.h"

namespace engine {
class Button;
class PrefabArchive;
class RectTransform;
}  // namespace engine

namespace app::virtualrobot {

class RobotView;

class RobotPanel : public ui::BaseView {
public:
    static constexpr const char* PATH = "ui/robot_view/robot_panel";

    engine::RectTransform* holder = nullptr;
    engine::Button* closeBtn = nullptr;

    // Opens the panel through the view manager (or brings it to front); none without one.
    static RobotPanel* OpenView();
    static void CloseView();

    RobotView* robotView() const { return _view; }
    // The scale the robot view is drawn at to fit the holder.
    float fitScale() const { return _scale; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void Transfer(engine::PrefabArchive& a);

private:
    void MakeView();
    void Fit();
    RobotView* _view = nullptr;
    float _scale = 1;
    float _fitW = -1, _fitH = -1;
};

BB_REGISTER_COMPONENT(RobotPanel);

}  // namespace app::virtualrobot
