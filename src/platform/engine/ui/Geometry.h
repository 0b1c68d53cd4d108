#pragma once
// The geometry types live in core/; this path stays for code not yet moved to the new include.
#include "platform/engine/core/Geometry.h"
