/*
 * Reads network settings from the preferences store, checking ports for range but returning text
 * as stored.
 */
#include "platform/host/NetSettingDefaults.h"

#include "platform/engine/store/PlayerPrefs.h"

namespace hostactivity {

int NetSettingDefaults::ReadPort(const Port& port) {
    const int v = engine::PlayerPrefs::GetInt(port.key, port.value);
    return v >= 0 && v <= 65535 ? v : port.value;
}

std::string NetSettingDefaults::ReadText(const Text& text) { return engine::PlayerPrefs::GetString(text.key, text.value); }

}  // namespace hostactivity
