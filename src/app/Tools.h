#pragma once
// Tools: the small helper service the entry service adds after the script host. It holds no
// state yet; it exists so that scripts and services that look it up find it.
#include "shell/SingletonMono.h"

namespace app {

class Tools : public shell::SingletonMono<Tools> {
public:
    unsigned UpdateMask() const override { return 0; }
};

}  // namespace app
