#pragma once
// EntryScene: the services of the entry scene, created on the frame-loop thread before the first
// frame, so that every one of them exists before the first of them starts: the notification bus
// (Facade) unless one exists, then the list in EntryScene.cpp (ApplicationEntry, UIManager with
// its UI root and camera, the resource, localisation, network, message, host, program and
// firmware services; ServiceNames() answers it in order), and the in-app virtual robot
// (VirtualRobotService, idle until started; not one of ServiceNames()).
// Each lives on its own scene object named after its class (the host calls RecvDataManager back
// by that name). ApplicationEntry adds LuaMgr, Tools and Music when it starts. After them come the
// app's own pieces for the scripts' screen flow: ConnectionStatus and AppFlow (back key, --script,
// the bindings of the app's classes). The connection controller's machine type is the stored
// choice ("selectMachineType") when there is one.
//
// Before the services it installs the desktop host activity (CallManager's bridge on a desktop)
// and joins the lower layers' hooks: the update view opened and closed through the view manager
// with the localised texts, the installed version from the host, the language pack cleared by a
// hot update.
//
// Logging: the logger is switched by the "password" setting before the services wake, so that
// with an empty setting nothing is logged at all; ApplicationEntry reads the setting again at its
// start, as its first step.
#include <string>
#include <vector>

namespace app {

class ApplicationEntry;

struct EntryOptions {
    // Put the desktop host activity behind CallManager (off: no bridge, every host call answers
    // its fallback).
    bool desktopHost = true;
    // A hotspot connection attempt through ScanningController in the second frame, once every
    // service has started (the scripts' connection view does this in the product).
    bool connectAtStart = false;
    // A project file to hand to the editor (kept only when it exists).
    std::string projectFile;
    // A Lua file run in the script host once start-up is done.
    std::string scriptFile;
};

class EntryScene {
public:
    // Creates the services; returns the entry service.
    static ApplicationEntry* Create(const EntryOptions& options = {});
    // Class names of the services Create makes, in creation order.
    static const std::vector<std::string>& ServiceNames();
    // The ones of ServiceNames() that have no live instance now.
    static std::vector<std::string> MissingServices();
    // Undoes what Create installed outside the scene (host activity, hooks). The scene itself is
    // the caller's to reset.
    static void Shutdown();
};

}  // namespace app
