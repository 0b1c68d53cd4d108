#pragma once
// AndroidCall: the bridge that calls the host activity's methods by name
// ("Holm2Platform_…"), with the arguments boxed in the host's order and kinds. The host is the
// class "com.tessaly.Quenlogplay.MainActivity" found through hostactivity::HostActivity, and its
// static field "holmWrapperHandler" is the object called (on a desktop the desktop host
// activity, on a mobile build a JNI bridge behind the same interface).
//
// Errors raised by the host call reach the caller as exceptions; a result of none gives the
// BaseCall default. When no host activity is
// registered at all the call is skipped with a warning and the BaseCall default is returned.
#include "host/BaseCall.h"
#include "platform/host/HostActivity.h"

namespace host {

class AndroidCall : public BaseCall {
public:
    static constexpr const char* HOST_CLASS = "com.tessaly.Quenlogplay.MainActivity";
    static constexpr const char* HANDLER_FIELD = "holmWrapperHandler";
    // Settings key of the fixed shared folder GetPackGroupUrl answers.
    static constexpr const char* PACK_GROUP_URL_KEY = "pack_group_url";

    // The one instance, created on first use on a scene object named "AndroidCall".
    static AndroidCall* AndroidCallIns();

    void InitScanLib(const std::string& strName) override;
    void SendData(const std::vector<uint8_t>& databy, int nReceivePort) override;
    void SendData8686(const std::vector<uint8_t>& databy, int nReceivePort) override;
    void SendFileToRobot(const std::string& filePath) override;
    void StartScanning(int appType) override;
    void DisConnect() override;
    void ScanLibEnterForward() override;
    void ScanLibEnterBackground() override;
    void QuitApplication() override;
    void SendFileToRobot(const std::string& filePath, int fileType, int appType) override;
    void PauseSendFileToRobot() override;
    void CloseHeartBeat() override;
    void OpenHeartBeat() override;
    void CloseAllSocket() override;
    void SetRobotType(int robotType) override;
    std::string GetPackVersionNum() override;
    void HideAndroidSplash() override;
    void SetOpsFlag() override;
    void SendCeridaFile(const std::string& filePath, int length, int robotType, int appType, int fileForm) override;
    void SendCereboFile(const std::string& filePath, int length, int robotType, int appType, int fileForm) override;
    void CopyBinToSdcade(const std::string& names) override;
    void GoToSUserCenter(const std::string& strVal) override;
    bool IsUserLogin(const std::string& strVal) override;
    void GotoLoginActivity(const std::string& strVal) override;
    bool UploadRobotInfo(int robotType) override;
    bool JumpToVirtualApp(const std::string& fileName) override;
    bool JumpToChartlApp() override;
    bool JumpToScratchApp() override;
    std::string GetPackGroupUrl() override;
    void OpenRTSP(bool isShowClose, bool isDrag, float posX, float posY, float width, float height, float offX,
                  float offY) override;
    void CloseRTSP() override;
    void SwitchAppType(int appType) override;
    void Photo() override;
    void CallCheckStmVersion() override;
    std::optional<std::string> GetSTM32Version() override;
    int GetCeridaLanguage() override;
    int GetCereboVersion() override;
    void GotoSetNetwork() override;

private:
    // Methods without a result: logs "DoJavaCall: {0}" first.
    void DoCall(const std::string& method, const hostactivity::HostArgs& args = {});
    // Methods with a result; none when no host activity is registered.
    std::optional<hostactivity::HostValue> DoCallResult(const std::string& method, const hostactivity::HostArgs& args = {});
    bool CallBool(const std::string& method, const hostactivity::HostArgs& args, bool fallback);
    int CallInt(const std::string& method, int fallback);
};

}  // namespace host
