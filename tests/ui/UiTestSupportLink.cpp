// The UI suites share one offscreen fixture and picture comparison (tests/platform/engine).
#include "platform/engine/UiTestSupport.cpp"  // NOLINT(bugprone-suspicious-include)
