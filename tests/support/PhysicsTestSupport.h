#pragma once
// Physics suites: a component counting a box's contact reports, and a fixture that puts boxes on
// a screen canvas.
#include <utility>
#include <vector>

#include "platform/engine/physics/BoxCollider2D.h"
#include "support/UiTestSupport.h"

namespace bbtest {

class Reports : public engine::Component, public engine::ITriggerHandler2D {
public:
    int enter = 0, stay = 0, exit = 0;
    std::vector<engine::BoxCollider2D*> met;  // in the order first met
    void OnTriggerEnter2D(engine::BoxCollider2D* o) override {
        ++enter;
        met.push_back(o);
    }
    void OnTriggerStay2D(engine::BoxCollider2D*) override { ++stay; }
    void OnTriggerExit2D(engine::BoxCollider2D*) override { ++exit; }
};

class PhysicsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas("c");
    }
    // An element holding one box of `size` at `pos`, and the box's reports.
    std::pair<engine::RectTransform*, Reports*> Area(engine::GameObject* parent, engine::Vector2 pos, engine::Vector2 size = {30, 10}) {
        auto* rt = engine::RectTransform::Create("area", parent);
        rt->SetAnchoredPosition(pos);
        rt->SetSizeDelta(size);
        rt->gameObject()->AddComponent<engine::BoxCollider2D>()->SetSize(size);
        return {rt, rt->gameObject()->AddComponent<Reports>()};
    }
    std::pair<engine::RectTransform*, Reports*> Area(engine::RectTransform* parent, engine::Vector2 pos, engine::Vector2 size = {30, 10}) {
        return Area(parent->gameObject(), pos, size);
    }
    engine::Canvas* canvas = nullptr;
};

}  // namespace bbtest
