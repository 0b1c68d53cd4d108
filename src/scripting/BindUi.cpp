// Bindings of the UI layer: localisation (the view manager and the base views once they exist).
#include "platform/script/LuaState.h"
#include "scripting/ScriptBindings.h"
#include "ui/LocalizationController.h"

namespace scripting {

void BindUi(script::LuaState& lua) {
    using LC = ui::LocalizationController;
    lua.Class<LC>("LocalizationController")
        .Service(&LC::instance)
        .Static("Get", &LC::Get)
        .Static("ClearLanguagePack", &LC::ClearLanguagePack)
        .Property("localSystemLanguage", [](LC& c) { return c.localSystemLanguage(); })
        .Field("editorSystemLanguage", &LC::editorSystemLanguage);
}

}  // namespace scripting
