#pragma once
// ScriptHooks: connects the parts of the application that call scripts to the script host.
//   - the message controller's hooks: "CSharpManager.recevieMessage" and
//     "CSharpManager.recevieSpecialMessage", found when the scripts call
//     MessageController.InitLuaMessageController();
//   - the popup and toast façades: "CSharpManager.OpenPopupView", "…ClosePopupView",
//     "…LowBrainVersionTip", "…ToastViewPlayEffB": the view manager's PopupView and ToastView
//     find them through ViewScripts (the firmware upgrade's prompts go through those façades).
// Install runs when the host wakes; Uninstall when it goes, so no hook outlives the engine.
namespace scripting {

class LuaMgr;

class ScriptHooks {
public:
    static void Install(LuaMgr& host);
    static void Uninstall(LuaMgr& host);
};

}  // namespace scripting
