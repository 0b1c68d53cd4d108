/*
 * Defines the contract between CallManager and the bridge it holds. CallManager calls these
 * virtuals through a BaseCall pointer, so a derived bridge overrides just the operations it
 * supports and inherits a harmless result for the rest. As an engine component a bridge lives on a
 * scene object, and CallManager keeps only a weak reference to it.
 */
#pragma once
// BaseCall: the bridge to the native host activity, one virtual operation per host service,
// each with a do-nothing default. AndroidCall calls the host by method name; IOSCall is a stub;
// tests derive their own doubles. GetSTM32Version can answer none (the host had no version).
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/scene/Component.h"

namespace host {

class BaseCall : public engine::Component {
public:
    virtual void InitScanLib(const std::string& strName) { (void)strName; }
    // CallManager passes 0 as the port and filters out empty buffers before calling.
    virtual void SendData(const std::vector<uint8_t>& databy, int nReceivePort) { (void)databy, (void)nReceivePort; }
    virtual void SendData8686(const std::vector<uint8_t>& databy, int nReceivePort) { (void)databy, (void)nReceivePort; }
    virtual void SendFileToRobot(const std::string& filePath) { (void)filePath; }
    virtual void StartScanning(int appType) { (void)appType; }
    virtual void DisConnect() {}
    virtual void ScanLibEnterForward() {}
    virtual void ScanLibEnterBackground() {}
    virtual void QuitApplication() {}
    virtual void CloseHeartBeat() {}
    virtual void OpenHeartBeat() {}
    virtual void CloseAllSocket() {}
    virtual void SetRobotType(int robotType) { (void)robotType; }
    // CallManager returns this empty text as it is; its packaged version is used only when there
    // is no bridge.
    virtual std::string GetPackVersionNum() { return ""; }
    virtual void HideAndroidSplash() {}
    virtual void GoToSUserCenter(const std::string& strVal) { (void)strVal; }
    virtual bool IsUserLogin(const std::string& strVal) { (void)strVal; return false; }
    virtual void GotoLoginActivity(const std::string& strVal) { (void)strVal; }
    virtual bool UploadRobotInfo(int robotType) { (void)robotType; return false; }
    virtual void SetOpsFlag() {}
    // An implementation may use fewer values than it gets: AndroidCall leaves out length and
    // robotType.
    virtual void SendCeridaFile(const std::string& filePath, int length, int robotType, int appType, int fileForm) {
        (void)filePath, (void)length, (void)robotType, (void)appType, (void)fileForm;
    }
    virtual void SendCereboFile(const std::string& filePath, int length, int robotType, int appType, int fileForm) {
        (void)filePath, (void)length, (void)robotType, (void)appType, (void)fileForm;
    }
    virtual void CopyBinToSdcade(const std::string& names) { (void)names; }
    virtual bool JumpToVirtualApp(const std::string& fileName) { (void)fileName; return false; }
    virtual bool JumpToChartlApp() { return false; }
    virtual bool JumpToScratchApp() { return false; }
    virtual std::string GetPackGroupUrl() { return ""; }
    virtual void OpenRTSP(bool isShowClose, bool isDrag, float posX, float posY, float width, float height, float offX,
                          float offY) {
        (void)isShowClose, (void)isDrag, (void)posX, (void)posY, (void)width, (void)height, (void)offX, (void)offY;
    }
    virtual void CloseRTSP() {}
    virtual void SwitchAppType(int appType) { (void)appType; }
    virtual void Photo() {}
    virtual void CallCheckStmVersion() {}
    // AndroidCall doesn't override this, and CallManager answers its own GetShareFilePath from the
    // resource folders without asking the bridge.
    virtual std::string GetShareFilePath(int robotType) { (void)robotType; return ""; }
    virtual void PauseSendFileToRobot() {}
    // Overloads the one-argument form. A derived class that overrides only one of the two hides
    // the other for calls made through the derived type, so override both, as AndroidCall does.
    virtual void SendFileToRobot(const std::string& filePath, int fileType, int appType) {
        (void)filePath, (void)fileType, (void)appType;
    }
    virtual void GetStm32VersionData() {}
    // An empty string, not nullopt: nullopt is reserved for a host that was asked and had no
    // version.
    virtual std::optional<std::string> GetSTM32Version() { return std::string(); }
    virtual int GetCeridaLanguage() { return 0; }
    virtual int GetCereboVersion() { return -1; }
    virtual void GotoSetNetwork() {}

    unsigned UpdateMask() const override { return 0; }
};

}  // namespace host
