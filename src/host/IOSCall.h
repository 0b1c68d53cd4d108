#pragma once
// IOSCall: the bridge stub of the other mobile platform. It exists but is never chosen.
#include "host/BaseCall.h"

namespace host {

class IOSCall : public BaseCall {
public:
    // The one instance, created on first use on a scene object named "IOSCallInstance".
    static IOSCall* IOSCallIns();

    void SetRobotType(int robotType) override;
    std::string GetPackVersionNum() override { return "1.0.0.0"; }
    bool IsUserLogin(const std::string&) override { return true; }
    bool UploadRobotInfo(int) override { return true; }
    bool JumpToVirtualApp(const std::string&) override { return true; }
    bool JumpToChartlApp() override { return true; }
    bool JumpToScratchApp() override { return true; }
    std::string GetPackGroupUrl() override { return ""; }
    std::optional<std::string> GetSTM32Version() override { return std::string(); }
    int GetCeridaLanguage() override { return 0; }
    int GetCereboVersion() override { return 0; }
    void PauseSendFileToRobot() override;
    void SendFileToRobot(const std::string& filePath, int fileType, int appType) override;
    using BaseCall::SendFileToRobot;
};

}  // namespace host
