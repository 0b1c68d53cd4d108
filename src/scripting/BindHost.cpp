// Bindings of the host calls.
#include "host/CallManager.h"
#include "platform/script/LuaState.h"
#include "scripting/ScriptBindings.h"

namespace scripting {

// Puts the host calls on one script class, so scripts reach the device, the robot link and the
// surrounding application through CallManager. The quoted names form the script interface and are
// kept letter for letter, unusual spellings included; correcting one here would break the scripts
// that call it.
void BindHost(script::LuaState& lua) {
    using CM = host::CallManager;
    // The methods are bound by plain member pointers, which compiles just as long as the names are
    // not overloaded. Adding an overload to one of them makes its address ambiguous; it then needs
    // a cast or a lambda, as MessageController's Send has. SendData, SendData8890 and SendData8686
    // are separate names, so a script picks the variant by name and not by argument. machineType
    // and appSystemType are direct fields: a write from a script changes the member without
    // passing through a setter.
    lua.Class<CM>("CallManager")
        .Service(&CM::instance)
        .Method("OpenScanning", &CM::OpenScanning)
        .Method("HideSplash", &CM::HideSplash)
        .Method("IsChineseSimplifiedIOS", &CM::IsChineseSimplifiedIOS)
        .Method("SendDataToRobot", &CM::SendDataToRobot)
        .Method("OnCloseApp", &CM::OnCloseApp)
        .Method("Photo", &CM::Photo)
        .Method("QRCodeVellEnterForward", &CM::QRCodeVellEnterForward)
        .Method("QRCodeVellEnterBackground", &CM::QRCodeVellEnterBackground)
        .Method("SendData", &CM::SendData)
        .Method("SendData8890", &CM::SendData8890)
        .Method("SendData8686", &CM::SendData8686)
        .Method("SendCustomBinBFile", &CM::SendCustomBinBFile)
        .Method("SendCustomBinDFile", &CM::SendCustomBinDFile)
        .Method("QuitApplication", &CM::QuitApplication)
        .Method("SetSRobotType", &CM::SetSRobotType)
        .Method("DisConnect", &CM::DisConnect)
        .Method("CloseAllSocket", &CM::CloseAllSocket)
        .Method("GetPackVersionNum", &CM::GetPackVersionNum)
        .Method("GoToSUserCenter", &CM::GoToSUserCenter)
        .Method("IsUserLogin", &CM::IsUserLogin)
        .Method("GotoLoginActivity", &CM::GotoLoginActivity)
        .Method("UploadRobotInfo", &CM::UploadRobotInfo)
        .Method("JumpToVirtualApp", &CM::JumpToVirtualApp)
        .Method("JumpToChartlApp", &CM::JumpToChartlApp)
        .Method("JumpToScratchApp", &CM::JumpToScratchApp)
        .Method("GetPackGroupUrl", &CM::GetPackGroupUrl)
        .Method("OpenRTSP", &CM::OpenRTSP)
        .Method("CloseRTSP", &CM::CloseRTSP)
        .Method("SwitchAppType", &CM::SwitchAppType)
        .Method("CallCheckStmVersion", &CM::CallCheckStmVersion)
        .Method("GetShareFilePath", &CM::GetShareFilePath)
        .Method("OpenURL", &CM::OpenURL)
        .Method("OnOpenHeartBeat", &CM::OnOpenHeartBeat)
        .Method("PauseSendFileToRobot", &CM::PauseSendFileToRobot)
        .Method("OnCloseHeartBeat", &CM::OnCloseHeartBeat)
        .Method("SendFileToRobot", &CM::SendFileToRobot)
        .Method("OnGetSTM32Version", &CM::OnGetSTM32Version)
        .Method("GetSTM32HandleVersion", &CM::GetSTM32HandleVersion)
        .Method("OnGetCeridaLanguage", &CM::OnGetCeridaLanguage)
        .Method("OnGetCereboVersion", &CM::OnGetCereboVersion)
        .Method("OnGotoSetNetwork", &CM::OnGotoSetNetwork)
        .Field("machineType", &CM::machineType)
        .Field("appSystemType", &CM::appSystemType);
}

}  // namespace scripting
