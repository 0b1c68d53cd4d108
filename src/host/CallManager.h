#pragma once
// CallManager: the one facade through which the app uses the host activity. Each operation
// forwards to the bridge in use (`mInsCall`, the AndroidCall instance on every platform) and,
// without a bridge, answers its fallback. All calls on the frame-loop thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/BaseCall.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/time/FrameLoop.h"
#include "shell/SingletonMono.h"

namespace host {

class CallManager : public shell::SingletonMono<CallManager> {
public:
    int machineType = 1;
    int appSystemType = 0;  // 0 = Android
    std::string saveText;

    // The bridge in use; none leaves every operation at its fallback.
    BaseCall* mInsCall() const { return _mInsCall.get(); }
    void SetInsCall(BaseCall* bridge) { _mInsCall = engine::WeakRef<BaseCall>(bridge); }

    // Opens an address in the system's browser. Replaceable (tests); the default runs the
    // desktop's opener without a shell, for http and https addresses only.
    std::function<bool(const std::string& url)> urlOpener;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    unsigned UpdateMask() const override { return 0; }

    void OpenScanning(int appType);
    void HideSplash();
    bool IsChineseSimplifiedIOS() const { return true; }
    void SendDataToRobot(const std::string& filePath);
    void OnCloseApp();
    void QuitApplication();
    void Photo();
    void QRCodeVellEnterForward();
    void QRCodeVellEnterBackground();
    void SendData(const std::vector<uint8_t>& data);
    void SendData8890(const std::vector<uint8_t>& data) { (void)data; }
    void SendData8686(const std::vector<uint8_t>& data);
    void SendCustomBinBFile(const std::string& filePath, int length, int robotType, int appType, int fileForm);
    void SendCustomBinDFile(const std::string& filePath, int length, int robotType, int appType, int fileForm);
    void SetSRobotType(int robotType);
    void DisConnect();
    void CloseAllSocket();
    std::string GetPackVersionNum();
    void GoToSUserCenter(const std::string& strVal);
    void GotoLoginActivity(const std::string& strVal);
    bool IsUserLogin(const std::string& strVal);
    bool UploadRobotInfo(int robotType);
    bool JumpToVirtualApp(const std::string& fileName);
    bool JumpToChartlApp();
    bool JumpToScratchApp();
    std::string GetPackGroupUrl();
    void OpenRTSP(bool isShowClose, bool isDrag, float posX, float posY, float width, float height, float offX, float offY);
    void CloseRTSP();
    void SwitchAppType(int appType);
    void CallCheckStmVersion();
    std::string GetShareFilePath(int robotType);
    bool OpenURL(const std::string& url);
    void OnOpenHeartBeat();
    void OnCloseHeartBeat();
    void PauseSendFileToRobot();
    void SendFileToRobot(const std::string& filePath, int fileType, int appType);
    // The controller version as dotted decimal text; none when the host had none.
    std::optional<std::string> OnGetSTM32Version();
    // The same version as two lowercase hexadecimal digits per part ("1.2.10.255" -> "01.02.0a.ff").
    std::string GetSTM32HandleVersion();
    int OnGetCeridaLanguage();
    int OnGetCereboVersion();
    void OnGotoSetNetwork();

private:
    engine::WeakRef<BaseCall> _mInsCall;
    engine::DelayHandle _splash;
};

}  // namespace host
