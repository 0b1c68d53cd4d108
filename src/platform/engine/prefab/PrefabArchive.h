#pragma once
// The archive lives in scene/; this path stays for code not yet moved to the new include.
#include "platform/engine/scene/PrefabArchive.h"
