/*
 * Builds the update server addresses from the stored host settings on each call, so a changed
 * setting takes effect with the next address asked for, without a restart.
 */
#include "resources/ResConf.h"

#include "platform/engine/store/PlayerPrefs.h"

namespace resources {

std::string ResConf::url() {
    return engine::PlayerPrefs::GetString(RES_HOST_KEY, DEFAULT_RES_HOST) + "/" + projectType();
}

std::string ResConf::validUrl() {
    return engine::PlayerPrefs::GetString(ADMIN_HOST_KEY, DEFAULT_ADMIN_HOST) + "/api/v2/hotupdate/limit/valid";
}

std::string ResConf::projectType() {
    switch (projectTypeValue) {
        case ProjectType::G_GOOGLEPLAY: return "g_googleplay";
    }
    return "g_googleplay";
}

}  // namespace resources
