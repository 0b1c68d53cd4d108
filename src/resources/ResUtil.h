#pragma once
// ResUtil: what the update pipeline and the resource manager agree on.
//
// Device layout (P persistent data, S packaged data, F platform directory):
//   P/F/hot_update_dir               local root (sandbox); P/F/hot_update_dir/temp_dir  temp
//   P/F/hot_update_dir/manifest.bin, model_manifest.bin, <res version>  (bundle index)
//   S/F/subPath                      packaged resources of the platform
// Server layout (U = ResConf::url(), A = app version, R = remoteResVersion):
//   U/F/version.txt, U/F/A/R/subPath
//
// Manifest file (little-endian; a string is a 7-bit-group varint byte count + UTF-8 bytes):
//   appVersion, version, int32 N, N x {subPath, int64 length, int64 createDate, md5, suffix,
//   int32 M, M x asset path}.
//
// Sub-paths, names and suffixes come from the update server: Save2Local and DelRes refuse any
// sub-path that would leave the hot-update directory ("..", absolute, backslashes), log the
// error and touch nothing.
//
// File functions catch their own errors, log them and return none or false. The remote path
// builders throw before the resource manager exists.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "resources/LoadAssetbundle.h"
#include "resources/ManifestInfo.h"

namespace resources {

using Bytes = std::vector<uint8_t>;

enum class SearchOption { TopDirectoryOnly = 0, AllDirectories = 1 };

class ResUtil {
public:
    static constexpr const char* MANIFESTNAME = "manifest.bin";
    static constexpr const char* MODELMANIFESTNAME = "model_manifest.bin";
    static constexpr const char* VERSION = "version.txt";
    static constexpr const char* ASSET_BUNDLE_SUFFIX = ".ab";
    static constexpr const char* PREFABEXTENSION = ".prefab";
    static constexpr const char* LOCAL_WWW_PREFIX = "file:///";
    static constexpr const char* TEMP_DIR = "temp_dir";
    static constexpr const char* HOT_UPDATE_DIR = "hot_update_dir";
    static constexpr const char* RES_VERSION = "res_verson";

    // The persisted "res_verson" (default 1).
    static int localResVersion();
    static void SetLocalResVersion(int v);
    // Resource version announced by the server in this run (-1 = none yet).
    static inline int remoteResVersion = -1;

    // Set by the resource manager while it exists: the installed application version text.
    static inline std::function<std::string()> appVersionSource;

    // Device paths.
    static std::string GetLocalRootDirectory();
    static std::string GetSandBoxPath(const std::string& subPath);
    static std::string GetLocalTempDirectory();
    static std::string GetLocalTempDirectoryPath(const std::string& subPath);
    static std::string GetLocalManifestPath();
    static std::string GetLocalModelManifestPath();
    static std::string GetLocalAssetBundleManifestPath();
    static std::string GetRootPath(const std::string& subPath);
    static std::string GetPackagedPathByPlatform(const std::string& subPath);
    static std::string GetLocalWWWPath(const std::string& path);
    static std::string GetFullPath(const std::string& basePath, const std::string& subPath);
    static std::string GetFileNameByPath(const std::string& path);
    static std::string GetDirectoryByPath(const std::string& path);
    static std::string GetiOSPhotoPath(const std::string& subPath);

    // Server paths (throw "you must run game first" without a resource manager).
    static std::string GetRemoteVerionPath();
    static std::string GetRemotePath(const std::string& subPath);
    static std::string GetRemoteManifestPath();
    static std::string GetRemoteModelManifestPath();

    // Whether a sub-path from outside stays inside the directory it is joined to.
    static bool IsSafeSubPath(const std::string& subPath);

    // Files.
    static bool ExistsInSandBox(const std::string& subPath, std::string& fullPath);
    static bool ExistsInTempDirectory(const std::string& subPath, std::string& fullPath);
    static std::optional<Bytes> GetBytesFromLocal(const std::string& subPath);
    static bool Save2Local(const std::string& subPath, const Bytes* bytes);
    static bool Save2Local(const std::string& subPath, const Bytes& bytes) { return Save2Local(subPath, &bytes); }
    static bool Save2TempLocal(const std::string& subPath, const Bytes& bytes);
    static bool DelTempLocal();
    static bool DelRes(const std::string& subPath);
    static bool DelAllLocalAbRes();
    // False when a file could not be copied (the others are still copied).
    static bool CopyFiles(const std::string& sourceDir, const std::string& destDir, const std::string& searchPattern,
                          SearchOption option);
    static std::vector<std::string> RecursiveGetFiles(const std::string& path);
    static bool VerifyMD5(const std::string& path, const std::string& md5Value);
    static bool VerifyMD5(const Bytes& bytes, const std::string& md5Value);

    // Manifests.
    static std::optional<ManifestInfo> GetManifestFromBytes(const Bytes& bytes);
    static std::optional<ManifestInfo> GetManifestFromBytes(const uint8_t* data, size_t size);
    static std::optional<Bytes> GetBytesFromManifest(const ManifestInfo& info);
    static std::optional<ManifestInfo> GetManifestFromLocal();
    static bool SaveManifest2Local(const ManifestInfo& info);
    static std::optional<ManifestInfo> GetModelManifestFromLocal();
    static bool SaveModelManifest2Local(const ManifestInfo& info);
    // Parses or throws std::runtime_error with the reason (the logging forms above wrap it).
    static ManifestInfo ParseManifest(const uint8_t* data, size_t size);

    // Version file: lines split at CR LF when the text holds one, else at CR; empty lines skipped.
    static std::vector<std::string> SplitVersionLines(const std::string& text);
    // Value of a "key:value" line (the second ":"-separated field); throws without ":".
    static std::string GetVersionLineValue(const std::string& line);

    // Bundle load order: higher priority first.
    static int LoadAssetBundleSort(const LoadAssetbundle& x, const LoadAssetbundle& y);
};

}  // namespace resources
