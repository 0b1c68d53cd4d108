#pragma once
// Camera: the UI camera. World units are screen pixels (origin bottom-left, y up); z is the
// distance in front of the camera. Only elements whose layer is in `cullingMask` are drawn and hit.
#include "platform/engine/scene/Component.h"
#include "platform/engine/core/Geometry.h"

namespace engine {

class PrefabArchive;

inline constexpr int LAYER_DEFAULT = 0;
inline constexpr int LAYER_UI = 5;

class Camera : public Component {
public:
    unsigned UpdateMask() const override { return 0; }
    int cullingMask = 1 << LAYER_UI;
    float depth = 0;
    bool orthographic = true;
    Color backgroundColor{0.957f, 0.969f, 0.984f, 1};

    Vector3 ScreenToWorldPoint(Vector3 screen) const { return screen; }
    Vector3 WorldToScreenPoint(Vector3 world) const { return world; }
    Vector2 pixelSize() const;
    bool Draws(int layer) const { return (cullingMask >> layer) & 1; }

    // The first enabled camera, or null.
    static Camera* main();

    void OnEnable() override;
    void OnDisable() override;
    void Transfer(PrefabArchive& a);
};

}  // namespace engine
