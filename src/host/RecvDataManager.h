#pragma once
// RecvDataManager: where the host activity's callbacks arrive. The host calls a method by name
// with one text argument on this service's scene object (OnHostMessage, the named entry point);
// the service keeps the connection, programme-run and robot-address state and calls the
// callback lists that other parts subscribe to. Robot data is Base64-decoded and handed to
// `receiveDataHandler` / `receiveScreenDataHandler`, to which the message controller subscribes.
//
// Data from the host is outside input: text that is not Base64, or a progress or result without
// ";" or with a result that is not an integer, is logged as a format error and dropped; no
// exception leaves OnHostMessage. Everything runs on the frame-loop thread (the host delivers
// there); the callback lists may be added to and removed from on any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "host/BaseCall.h"
#include "platform/engine/core/CallbackList.h"
#include "platform/engine/scene/WeakRef.h"
#include "shell/SingletonMono.h"

namespace host {

class RecvDataManager : public shell::SingletonMono<RecvDataManager> {
public:
    bool isHasEnterAppMainPag = false;
    int brainVersion = -1;

    engine::CallbackList<void(bool)> scanningResultHandler;                           // connect
    engine::CallbackList<void(int, const std::string&)> onDownLoadFileResultHandler;  // isSucees, filePath
    engine::CallbackList<void(int)> onUserLoginHandler;                               // isLogin
    engine::CallbackList<void(bool)> onGetProgrammeRunStateHandler;                   // runState
    engine::CallbackList<void(bool)> onApplicationPauseHandler;                       // isPause
    engine::CallbackList<void(const std::string&)> onRTSPInfoHandler;                 // result
    engine::CallbackList<void(bool, const std::string&)> photoResoultHandler;         // result, path
    engine::CallbackList<void(float, const std::string&)> fileSendProgressHandler;    // progress, filePath
    engine::CallbackList<void(bool)> downloadFileResultHandler;                       // connect (never raised by the host)
    // Decoded robot data of the data port and of the screen channel (the message controller).
    engine::CallbackList<void(const std::vector<uint8_t>&)> receiveDataHandler;
    engine::CallbackList<void(const std::vector<uint8_t>&)> receiveScreenDataHandler;

    bool IsConnected() const { return _isConnected; }
    void SetIsConnected(bool v) { _isConnected = v; }
    bool IsProgramming() const { return _isProgramming; }
    void SetIsProgramming(bool v) { _isProgramming = v; }
    const std::string& ip() const { return _ip; }
    void SetIp(const std::string& v) { _ip = v; }

    void setEnterAppMainPage() { isHasEnterAppMainPag = true; }
    void GetPlotformIns();
    // Tells the host the name of this object, which it uses for every callback.
    void NotifyPlotform();
    BaseCall* mInsCall() const { return _mInsCall.get(); }
    void SetInsCall(BaseCall* bridge) { _mInsCall = engine::WeakRef<BaseCall>(bridge); }

    // The engine reports the app going to the background (true) or coming back (false).
    void OnApplicationPause(bool isPause);

    // The named entry point: the host's method name and its one text argument. Returns false for
    // a method it does not know.
    bool OnHostMessage(const std::string& method, const std::string& arg);

    // The callbacks, also callable directly (the connection controller reports through
    // Platform2Holm_OnConnectResultCB). The data and result callbacks throw
    // std::invalid_argument for malformed text; OnHostMessage logs and drops that.
    void Platform2Holm_OnGetIp(const std::string& arg);
    void Platform2Holm_OnConnectResultCB(const std::string& arg);
    void Platform2Holm_OnReveiveDataSuccessIn9999(const std::string& arg);
    void Platform2Holm_OnReceiveScreenDataSuccess8686(const std::string& arg);
    void Platform2Holm_OnReveiveDataFailed(const std::string& arg);
    void Platform2Holm_OnDownloadFileProgress(const std::string& arg);
    void Platform2Holm_OnDownLoadFileResult(const std::string& arg);
    void Platform2Holm_OnPhotoResult(const std::string& arg);
    void Platform2Holm_OnGetProgrammeRunState(const std::string& arg);
    void Platform2Holm_OnRTSPInfoHandler(const std::string& arg);
    void Platform2Holm_OnUserLoginHandler(const std::string& arg);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    unsigned UpdateMask() const override { return 0; }

private:
    bool _isConnected = false;
    bool _isProgramming = false;
    engine::WeakRef<BaseCall> _mInsCall;
    std::string _ip;
    std::string _registeredName;
};

}  // namespace host
