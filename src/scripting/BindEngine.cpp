// A small part of the engine for the scripts: scene objects (find, show, hide, destroy, their
// components by class name), texts, button clicks and the clock. Enough for a script to fill a
// view's texts and answer its buttons.
#include "platform/engine/core/TypeName.h"
#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Clock.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/script/LuaState.h"
#include "scripting/ScriptBindings.h"

namespace scripting {

using engine::Component;
using engine::GameObject;

void BindEngine(script::LuaState& lua) {
    lua.Class<Component>("Component").Property("gameObject", [](Component& c) { return c.gameObject(); });

    lua.Class<GameObject>("GameObject")
        .Property("name", [](GameObject& g) { return g.name(); })
        .Property("activeSelf", [](GameObject& g) { return g.activeSelf(); })
        .Method("SetActive", &GameObject::SetActive)
        // A descendant by slash-separated path ("panel/ok"), or nil.
        .Method("Find", &GameObject::Find)
        // The first component whose class is named so ("Text", "Button", "PasswordView"), or nil.
        .Method("GetComponent",
                [](GameObject& g, const std::string& className) -> Component* {
                    for (Component* c : g.GetComponents<Component>())
                        if (engine::ShortClassName(typeid(*c)) == className) return c;
                    return nullptr;
                })
        .Static("Destroy", [](GameObject* g) {
            if (g) GameObject::Destroy(g);
        });

    lua.Class<engine::Text>("Text").Base<Component>().Property(
        "text", [](engine::Text& t) { return t.text(); }, [](engine::Text& t, std::string s) { t.SetText(std::move(s)); });
    lua.Class<engine::Button>("Button").Base<Component>().Event("onClick", &engine::Button::onClick);

    using T = engine::Time;
    lua.Class<T>("Time")
        .StaticProperty("time", &T::time)
        .StaticProperty("deltaTime", &T::deltaTime)
        .StaticProperty("unscaledDeltaTime", &T::unscaledDeltaTime)
        .StaticProperty("realtimeSinceStartup", &T::realtimeSinceStartup)
        .StaticProperty("frameCount", &T::frameCount)
        .StaticProperty("timeScale", &T::timeScale, &T::SetTimeScale);
}

}  // namespace scripting
