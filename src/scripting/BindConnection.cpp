// Bindings of the connection layer: the reachability check and the connection dialog.
#include "connection/NetController.h"
#include "connection/ScanningView.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/script/LuaState.h"
#include "scripting/ScriptBindings.h"

namespace scripting {

// The quoted names are what scripts look up at run time. Renaming a C++ member shows up when
// compiling, but changing a string here breaks scripts without a compile error.
void BindConnection(script::LuaState& lua) {
    using NC = connection::NetController;
    // isAccessNetwork is bound as a getter and setter pair, so a script's write runs
    // SetIsAccessNetwork, while networkAccessStateHandler is bound to the member directly.
    lua.Class<NC>("NetController")
        .Service(&NC::instance)
        .Method("Ping", &NC::Ping)
        .Method("OnNetworkAccessStateHandler", &NC::OnNetworkAccessStateHandler)
        .Property("isAccessNetwork", &NC::isAccessNetwork, &NC::SetIsAccessNetwork)
        .Field("networkAccessStateHandler", &NC::networkAccessStateHandler);

    using SV = connection::ScanningView;
    // The click handlers are ordinary methods here, so a script can call them without a real
    // click. The widgets are bound without the read-only flag, unlike the event data in the editor
    // bindings.
    lua.Class<SV>("ScanningView")
        .Base<ui::BaseView>()
        .Static("OpenView", &SV::OpenView)
        .Method("OnHotsoptBtnClickHandler", &SV::OnHotsoptBtnClickHandler)
        .Method("OnWIFIBtnClickHandler", &SV::OnWIFIBtnClickHandler)
        .Method("OnCancelBtnClickHandler", &SV::OnCancelBtnClickHandler)
        .Method("OnCereboToggleClickHandler", &SV::OnCereboToggleClickHandler)
        .Method("OnCeridaToggleClickHandler", &SV::OnCeridaToggleClickHandler)
        .Field("ssidInputField", &SV::ssidInputField)
        .Field("passwordField", &SV::passwordField)
        .Field("dropdown", &SV::dropdown)
        .Field("cereboToggle", &SV::cereboToggle)
        .Field("ceridaToggle", &SV::ceridaToggle)
        .Field("rootCereboGO", &SV::rootCereboGO)
        .Field("rootCeridaGO", &SV::rootCeridaGO);
}

}  // namespace scripting
