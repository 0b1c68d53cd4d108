// Bindings of the resource layer: paths, manifests and versions, the server settings, and the two
// sets of file functions.
#include "platform/script/LuaState.h"
#include "resources/EResPlatform.h"
#include "resources/FileHelper.h"
#include "resources/FileUtil.h"
#include "resources/ResConf.h"
#include "resources/ResUtil.h"
#include "scripting/ScriptBindings.h"

namespace scripting {

using namespace resources;

void BindResources(script::LuaState& lua) {
    lua.Class<EResPlatform>("EResPlatform")
        .Value("unknown", EResPlatform::unknown)
        .Value("standalonewindows", EResPlatform::standalonewindows)
        .Value("iOS", EResPlatform::iOS)
        .Value("android", EResPlatform::android)
        .Value("webplayer", EResPlatform::webplayer)
        .Value("standaloneosx", EResPlatform::standaloneosx);

    lua.Class<ResConf>("ResConf")
        .StaticProperty("url", &ResConf::url)
        .StaticProperty("validUrl", &ResConf::validUrl)
        .StaticProperty("projectType", &ResConf::projectType)
        .StaticField("eResPlatform", &ResConf::eResPlatform);

    using RU = ResUtil;
    lua.Class<ResUtil>("ResUtil")
        .Static("RecursiveGetFiles", &RU::RecursiveGetFiles)
        .Static("GetFileNameByPath", &RU::GetFileNameByPath)
        .Static("GetDirectoryByPath", &RU::GetDirectoryByPath)
        .Static("GetSandBoxPath", &RU::GetSandBoxPath)
        .Static("GetRootPath", &RU::GetRootPath)
        .Static("GetiOSPhotoPath", &RU::GetiOSPhotoPath)
        .Static("GetPackagedPathByPlatform", &RU::GetPackagedPathByPlatform)
        .Static("GetLocalWWWPath", &RU::GetLocalWWWPath)
        .Static("GetRemoteVerionPath", &RU::GetRemoteVerionPath)
        .Static("GetRemotePath", &RU::GetRemotePath)
        .Static("GetLocalRootDirectory", &RU::GetLocalRootDirectory)
        .Static("GetLocalTempDirectory", &RU::GetLocalTempDirectory)
        .Static("GetLocalTempDirectoryPath", &RU::GetLocalTempDirectoryPath)
        .Static("GetLocalModelManifestPath", &RU::GetLocalModelManifestPath)
        .Static("GetRemoteModelManifestPath", &RU::GetRemoteModelManifestPath)
        .Static("GetLocalManifestPath", &RU::GetLocalManifestPath)
        .Static("GetRemoteManifestPath", &RU::GetRemoteManifestPath)
        .Static("GetLocalAssetBundleManifestPath", &RU::GetLocalAssetBundleManifestPath)
        // Out-parameter fullPath: a second result.
        .Static("ExistsInSandBox",
                [](const std::string& subPath) {
                    std::string full;
                    bool found = RU::ExistsInSandBox(subPath, full);
                    return std::make_tuple(found, full);
                })
        .Static("CopyFiles",
                [](const std::string& from, const std::string& to, const std::string& pattern, int option) {
                    RU::CopyFiles(from, to, pattern, static_cast<SearchOption>(option));
                })
        .Static("GetBytesFromLocal", &RU::GetBytesFromLocal)
        .Static("Save2Local", [](const std::string& subPath, const Bytes& bytes) { return RU::Save2Local(subPath, bytes); })
        .Static("ExistsInTempDirectory",
                [](const std::string& subPath) {
                    std::string full;
                    bool found = RU::ExistsInTempDirectory(subPath, full);
                    return std::make_tuple(found, full);
                })
        .Static("Save2TempLocal", &RU::Save2TempLocal)
        .Static("DelTempLocal", &RU::DelTempLocal)
        .Static("DelRes", &RU::DelRes)
        .Static("DelAllLocalAbRes", &RU::DelAllLocalAbRes)
        .Static("VerifyMD5", [](const std::string& path, const std::string& md5) { return RU::VerifyMD5(path, md5); })
        .Static("GetModelManifestFromLocal", &RU::GetModelManifestFromLocal)
        .Static("SaveModelManifest2Local", &RU::SaveModelManifest2Local)
        .Static("GetManifestFromLocal", &RU::GetManifestFromLocal)
        .Static("SaveManifest2Local", &RU::SaveManifest2Local)
        .Static("GetManifestFromBytes", [](const Bytes& b) { return RU::GetManifestFromBytes(b); })
        .Static("GetBytesFromManifest", &RU::GetBytesFromManifest)
        .Static("LoadAssetBundleSort", &RU::LoadAssetBundleSort)
        .StaticProperty("localResVersion", &RU::localResVersion, &RU::SetLocalResVersion)
        .StaticField("remoteResVersion", &RU::remoteResVersion);

    using FU = FileUtil;
    lua.Class<FileUtil>("FileUtil")
        .Static("CreateFileBin",
                [](const std::string& dir, const std::string& name, const std::map<int64_t, int64_t>& table) {
                    return FU::CreateFileBin(dir, name, table).ok;
                })
        .Static("CreateFileAndAppend",
                [](const std::string& dir, const std::string& name, const std::string& content) {
                    return FU::CreateFileAndAppend(dir, name, content).ok;
                })
        .Static("DeleteFile", &FU::DeleteFile)
        .Static("ReadFile", &FU::ReadFile)
        .Static("WriteFile",
                [](const std::string& dir, const std::string& name, const std::string& context) {
                    return FU::WriteFile(dir, name, context).ok;
                })
        .Static("CopyFile",
                [](const std::string& from, const std::string& toDir, const std::string& name, bool replace) {
                    return FU::CopyFile(from, toDir, name, replace).ok;
                })
        .Static("CopyFileAuto",
                [](const std::string& from, const std::string& to) { return FU::CopyFileAuto(from, to).ok; })
        .Static("ExistFile", &FU::ExistFile);

    using FH = FileHelper;
    lua.Class<FileHelper>("FileHelper")
        .Static("WriteAllBytes", &FH::WriteAllBytes)
        .Static("ReadAllBytes", &FH::ReadAllBytes)
        .Static("WriteAllText",
                [](const std::string& path, const std::string& content, std::optional<std::string> coding) {
                    if (coding) FH::WriteAllText(path, content, *coding);
                    else FH::WriteAllText(path, content);
                })
        .Static("ReadAllText",
                [](const std::string& path, std::optional<std::string> coding) {
                    return coding ? FH::ReadAllText(path, *coding) : FH::ReadAllText(path);
                })
        .Static("CreateDirectory", &FH::CreateDirectory)
        .Static("GetDeepFiles", &FH::GetDeepFiles)
        .Static("ComparisonFiles", &FH::ComparisonFiles)
        .Static("InterpretPath", &FH::InterpretPath)
        .Static("AssignVarValue", &FH::AssignVarValue)
        .Static("GetFileName", &FH::GetFileName)
        .Static("IsFile", &FH::IsFile)
        .Static("DeleteFile", &FH::DeleteFile)
        .Static("DeleteDirectory", &FH::DeleteDirectory)
        .Static("ReadForEveryLine", &FH::ReadForEveryLine)
        .Static("GetFileList", &FH::GetFileList);
}

}  // namespace scripting
