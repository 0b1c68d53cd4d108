#pragma once
// ApplicationEntry: the entry service, the first of the app's own services. It acts once at
// Start (before the first frame):
//   1. logging on when the "password" setting is non-empty, off when it is empty (read only here:
//      a change takes effect at the next start);
//   2. the update view opened through its controller ("ui/download/download_view");
//   3. a target frame rate of 30 frames per second;
//   4. the screen never sleeps;
//   5. the update view closed through the view manager (its "close" notification), then the
//      script host LuaMgr, Tools and Music added to this object, in that order, so that the
//      scripts start after every other service exists.
// Every other service of the entry scene must exist before the first of them starts
// (EntryScene creates them).
#include "shell/SingletonMono.h"

namespace app {

class ApplicationEntry : public shell::SingletonMono<ApplicationEntry> {
public:
    static constexpr const char* PASSWORD_KEY = "password";
    static constexpr const char* DOWNLOAD_VIEW_PATH = "ui/download/download_view";
    static constexpr int TARGET_FRAME_RATE = 30;

    void Start() override;
    unsigned UpdateMask() const override { return 0; }
};

}  // namespace app
