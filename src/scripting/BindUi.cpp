// Bindings of the UI layer: the view manager, the base view, the password view and localisation.
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/Physics.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/InputField.h"
#include "platform/script/LuaState.h"
#include "scripting/ScriptBindings.h"
#include "ui/BaseView.h"
#include "ui/LocalizationController.h"
#include "ui/PasswordView.h"
#include "ui/UIManager.h"

namespace scripting {

void BindUi(script::LuaState& lua) {
    using UM = ui::UIManager;
    // uiCamera needs two lambdas because the member is a handle, not a plain pointer: reading
    // unwraps it with get(), and writing assigns the new camera to the handle.
    lua.Class<UM>("UIManager")
        .Service(&UM::instance)
        .Method("OpenView", [](UM& m, const std::string& path) { return m.OpenView(path); })
        .Method("GetView", [](UM& m, const std::string& path) { return m.GetView(path); })
        .Method("HideView", &UM::HideView)
        .Method("CloseView", &UM::CloseView)
        .Method("LoadSceneObject", &UM::LoadSceneObject)
        .Method("OpenErroView", &UM::OpenErroView)
        .Method("ResetUICanvasScaler", &UM::ResetUICanvasScaler)
        .Method("GetRaycastHit", &UM::GetRaycastHit)
        .Method("OnQuit", &UM::OnQuit)
        .Property("uiCamera", [](UM& m) { return m.uiCamera.get(); },
                  [](UM& m, engine::Camera* camera) { m.uiCamera = camera; });

    using BV = ui::BaseView;
    // engine::Component has to be registered before this class names it as its base, which holds
    // because BindAll runs BindEngine first. The four input and update handlers are events, while
    // the collider and canvas members are fields.
    lua.Class<BV>("BaseView")
        .Base<engine::Component>()
        .Method("ResetCanvasScaler", &BV::ResetCanvasScaler)
        .Field("boxCollider", &BV::boxCollider)
        .Field("canvas", &BV::canvas)
        .Field("canvasScaler", &BV::canvasScaler)
        .Event("onUpdateHandler", &BV::onUpdateHandler)
        .Event("getMouseButtonDown", &BV::getMouseButtonDown)
        .Event("getMouseButtonUp", &BV::getMouseButtonUp)
        .Event("manyFingerTouchHandler", &BV::manyFingerTouchHandler);

    using PV = ui::PasswordView;
    // Registered after BaseView, since it names that class as its base. OpenView is static here
    // and is called on the class, unlike UIManager's OpenView, which runs on the manager and takes
    // a path.
    lua.Class<PV>("PasswordView")
        .Base<BV>()
        .Static("OpenView", &PV::OpenView)
        .Method("OnOkBtnClickHandler", &PV::OnOkBtnClickHandler)
        .Method("OnCancelBtnClickHandler", &PV::OnCancelBtnClickHandler)
        .Field("inputField", &PV::inputField);

    using LC = ui::LocalizationController;
    // Get and ClearLanguagePack are called on the class, without the service object.
    // localSystemLanguage has a getter only, while editorSystemLanguage is bound as a field.
    lua.Class<LC>("LocalizationController")
        .Service(&LC::instance)
        .Static("Get", &LC::Get)
        .Static("ClearLanguagePack", &LC::ClearLanguagePack)
        .Property("localSystemLanguage", [](LC& c) { return c.localSystemLanguage(); })
        .Field("editorSystemLanguage", &LC::editorSystemLanguage);
}

}  // namespace scripting
