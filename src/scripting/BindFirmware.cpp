// Bindings of the firmware upgrade controller.
#include "firmware/FirmwareUpgradeController.h"
#include "platform/script/LuaState.h"
#include "scripting/ScriptBindings.h"

namespace scripting {

// Exposes the upgrade states and the controller that holds the current one, so scripts can compare
// firmwareUpgradeStatus with names instead of numbers.
void BindFirmware(script::LuaState& lua) {
    using S = firmware::FirmwareUpgradeStatus;
    // A new enumerator has no script name until it is added to this list.
    lua.Class<S>("FirmwareUpgradeStatus")
        .Value("None", S::None)
        .Value("CheckFirmwareVersion", S::CheckFirmwareVersion)
        .Value("FirmwareUpgrading", S::FirmwareUpgrading)
        .Value("FirmwareUpgradeComplete", S::FirmwareUpgradeComplete)
        .Value("CheckResVersion", S::CheckResVersion)
        .Value("CheckingResVersion", S::CheckingResVersion)
        .Value("ResUpgrading", S::ResUpgrading)
        .Value("ResUpgradeComplete", S::ResUpgradeComplete);

    using FC = firmware::FirmwareUpgradeController;
    // STM32Version is a getter without a setter, and its lambda returns by value, so scripts get a
    // result and not a reference into the controller. The remaining fields are bound directly and
    // writable: a script's assignment runs no controller code.
    lua.Class<FC>("FirmwareUpgradeController")
        .Service(&FC::instance)
        .Method("FirmwareUpgrade", &FC::FirmwareUpgrade)
        .Method("IsUseAppFirmwareUpgrade", &FC::IsUseAppFirmwareUpgrade)
        .Method("CheckFirmwareUpgradeFromLua", &FC::CheckFirmwareUpgradeFromLua)
        .Property("STM32Version", [](FC& c) { return c.STM32Version(); })
        .Field("firmwareUpgradeStatus", &FC::firmwareUpgradeStatus)
        .Field("cnFileVersion", &FC::cnFileVersion)
        .Field("enFileVersion", &FC::enFileVersion)
        .Field("firmwareLanguageType", &FC::firmwareLanguageType)
        .Field("checkFirmwareUpgrade", &FC::checkFirmwareUpgrade)
        .Field("bCheckFirmwareUpgradeFromLua", &FC::bCheckFirmwareUpgradeFromLua);
}

}  // namespace scripting
