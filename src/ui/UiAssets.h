#pragma once
// UiAssets: registers the UI's asset types with the resource manager: layouts (engine::Prefab,
// ".json"/".prefab") and pictures (engine::Sprite, ".png", found by their folder). Idempotent;
// the view manager calls it when it wakes.
namespace ui {

class UiAssets {
public:
    static void Register();
};

}  // namespace ui
