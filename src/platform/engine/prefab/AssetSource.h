#pragma once
// The asset source lives in assets/; this path stays for code not yet moved to the new include.
#include "platform/engine/assets/AssetSource.h"
