#pragma once
// BoxCollider2D: a 2D trigger box on a UI element. `size` and `center` are in the element's own
// units relative to its pivot. Each enabled box is a sensor on a body that follows the element's
// position, rotation and scale (in the world, or in its physics space) before every physics step
// (see Physics2D).
//
// Components on the box's element that implement ITriggerHandler2D hear of other boxes:
// OnTriggerEnter2D on the first step they overlap, OnTriggerStay2D on each later step while they
// overlap, OnTriggerExit2D on the step they part (or at once when the other box is disabled).
#include <cstdint>

#include "platform/engine/scene/Component.h"
#include "platform/engine/core/Geometry.h"

namespace engine {

class PrefabArchive;
class BoxCollider2D;

class ITriggerHandler2D {
public:
    virtual ~ITriggerHandler2D() = default;
    virtual void OnTriggerEnter2D(BoxCollider2D* /*other*/) {}
    virtual void OnTriggerStay2D(BoxCollider2D* /*other*/) {}
    virtual void OnTriggerExit2D(BoxCollider2D* /*other*/) {}
};

class BoxCollider2D : public Component {
public:
    BoxCollider2D();
    unsigned UpdateMask() const override { return 0; }

    Vector2 size() const { return _size; }
    Vector2 center() const { return _center; }
    void SetSize(Vector2 s);
    void SetCenter(Vector2 c);
    bool isTrigger = true;
    uint64_t id() const { return _id; }

    void OnEnable() override;
    void OnDisable() override;
    void Transfer(PrefabArchive& a);

private:
    friend class Physics2D;
    Vector2 _size{100, 100};
    Vector2 _center{};
    uint64_t _id;
    void* _body = nullptr;     // its sensor (Physics2D)
    Vector2 _halfExtents{-1, -1};
    Vector2 _bodyPos{};
    float _bodyAngle = 0;
    uint32_t _space = 0;  // the space its sensor is in (0: the world)
    uint64_t _stepMark = 0;
};

}  // namespace engine
