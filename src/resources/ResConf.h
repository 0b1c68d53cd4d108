#pragma once
// ResConf: the update server addresses and the platform directory.
// The two server hosts are settings ("res_host", "admin_host"; scheme, host and port, no
// trailing "/"), so tests and deployments point them where they need.
#include <string>

#include "resources/EResPlatform.h"

namespace resources {

// Project type of the build; its lower-case name is the server's project directory.
enum class ProjectType { G_GOOGLEPLAY = 0 };

class ResConf {
public:
    static constexpr const char* RES_HOST_KEY = "res_host";
    static constexpr const char* ADMIN_HOST_KEY = "admin_host";
    // Defaults stay on this machine; a deployment sets the real hosts.
    static constexpr const char* DEFAULT_RES_HOST = "http://127.0.0.1:8080";
    static constexpr const char* DEFAULT_ADMIN_HOST = "http://127.0.0.1:8081";

    static inline EResPlatform eResPlatform = EResPlatform::android;
    static inline ProjectType projectTypeValue = ProjectType::G_GOOGLEPLAY;

    // Resource host + "/" + project name.
    static std::string url();
    // Administration host + "/api/v2/hotupdate/limit/valid".
    static std::string validUrl();
    // Lower-case name of the project type ("g_googleplay").
    static std::string projectType();
    // Directory name of eResPlatform.
    static std::string platformName() { return ToString(eResPlatform); }
};

}  // namespace resources
