#pragma once
// Music: the background-sound service the entry service adds last. It plays nothing yet; it
// exists so that scripts and services that look it up find it.
#include "shell/SingletonMono.h"

namespace app {

class Music : public shell::SingletonMono<Music> {
public:
    unsigned UpdateMask() const override { return 0; }
};

}  // namespace app
