// Bindings of the resource layer: paths, manifests and versions, the server settings, and the two
// sets of file functions.
#include "platform/script/LuaState.h"
#include "resources/EResPlatform.h"
#include "resources/FileHelper.h"
#include "resources/FileUtil.h"
#include "resources/ResLoader.h"
#include "resources/ResMgr.h"
#include "resources/ResConf.h"
#include "resources/ResUtil.h"
#include "scripting/ScriptBindings.h"

namespace scripting {

using namespace resources;

// Runs from BindAll after the engine, shell and protocol bindings. The quoted names are what
// scripts call, so renaming one breaks the scripts that use it although the C++ still compiles. A
// lambda stands in where a plain function address does not fit: for out-parameters, enums,
// optional arguments or reduced results. An address also carries no default arguments and cannot
// choose between overloads.
void BindResources(script::LuaState& lua) {
    lua.Class<EResPlatform>("EResPlatform")
        .Value("unknown", EResPlatform::unknown)
        .Value("standalonewindows", EResPlatform::standalonewindows)
        .Value("iOS", EResPlatform::iOS)
        .Value("android", EResPlatform::android)
        .Value("webplayer", EResPlatform::webplayer)
        .Value("standaloneosx", EResPlatform::standaloneosx);

    // The three properties are given one accessor each and no setter, whereas eResPlatform is
    // bound as the static variable itself.
    lua.Class<ResConf>("ResConf")
        .StaticProperty("url", &ResConf::url)
        .StaticProperty("validUrl", &ResConf::validUrl)
        .StaticProperty("projectType", &ResConf::projectType)
        .StaticField("eResPlatform", &ResConf::eResPlatform);

    using RU = ResUtil;
    // The two versions at the end are bound differently. Writing localResVersion goes through
    // SetLocalResVersion, while remoteResVersion is the variable itself, so assigning it runs no
    // ResUtil code.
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
                    // Both values go back whatever the outcome, so a script must test the first
                    // before it uses the path: local found, full =
                    // ResUtil.ExistsInSandBox(subPath). If the lookup writes nothing, the second
                    // is an empty string.
                    return std::make_tuple(found, full);
                })
        .Static("CopyFiles",
                [](const std::string& from, const std::string& to, const std::string& pattern, int option) {
                    // SearchOption is not registered in this function, so a script passes an
                    // enumerator's number and the cast turns it back into the enum.
                    RU::CopyFiles(from, to, pattern, static_cast<SearchOption>(option));
                })
        .Static("GetBytesFromLocal", &RU::GetBytesFromLocal)
        .Static("Save2Local", [](const std::string& subPath, const Bytes& bytes) { return RU::Save2Local(subPath, bytes); })
        .Static("ExistsInTempDirectory",
                [](const std::string& subPath) {
                    // Same pair of results as ExistsInSandBox: the flag first, then the path that
                    // the lookup wrote.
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

    // A queue entry for PushRes: ResLoaderObj(fullPath, subPath, prior, maxTry, suffix).
    lua.Class<ResLoaderObj>("ResLoaderObj")
        .Constructor<std::string, std::string, uint8_t, uint8_t, std::string>()
        .Field("_fullPath", &ResLoaderObj::_fullPath)
        .Field("_subPath", &ResLoaderObj::_subPath)
        .Field("_prior", &ResLoaderObj::_prior)
        .Field("_maxTryLoadNum", &ResLoaderObj::_maxTryLoadNum)
        .Field("_suffix", &ResLoaderObj::_suffix);

    using RM = ResMgr;
    using Progress = std::function<void(float)>;
    // Service is given the accessor function, not a manager object. Among the callbacks,
    // completeAction, progressAction, errorAction and modelMainfestCompleteAction are events,
    // while modelCompleteAction, modelProgressAction and modelErrorAction are fields. Moving one
    // to the other kind changes the interface that scripts are written against.
    lua.Class<ResMgr>("ResMgr")
        .Service(&RM::instance)
        .Method("LoadText", &RM::LoadText)
        .Method("LoadBytes", &RM::LoadBytes)
        .Method("LoadObject", &RM::LoadObject)
        .Method("LoadObjectAsync",
                [](RM& m, const std::string& path, std::function<void(std::shared_ptr<engine::Object>)> action,
                   Progress progress, std::optional<bool> remote, std::optional<int> prior) {
                    // A script may leave out the last two arguments: remote then counts as false
                    // and prior as 0. prior is narrowed to eight bits, so it has to lie between 0
                    // and 255; 300 would arrive as 44. Both callbacks are moved on and must not be
                    // used here afterwards.
                    m.LoadObjectAsync(path, std::move(action), std::move(progress), remote.value_or(false),
                                      static_cast<uint8_t>(prior.value_or(0)));
                })
        .Method("LoadSprite", &RM::LoadSprite)
        .Method("PreLoadAssetBundleManifest",
                [](RM& m, std::function<void(bool)> done) { m.PreLoadAssetBundleManifest(std::move(done)); })
        .Method("UnloadRes",
                [](RM& m, Progress progress, std::function<void()> complete,
                   std::optional<std::vector<std::string>> ignores) {
                    // With nothing given, the call without arguments runs; one given argument is
                    // enough to take the longer form. An optional that holds an empty list counts
                    // as given, because the test asks whether there is a list, not whether it has
                    // entries.
                    if (!progress && !complete && !ignores) return m.UnloadRes();
                    // A missing list becomes a null pointer, which is distinct from a pointer to
                    // an empty list. The pointer refers to this lambda's own parameter, so it is
                    // valid only until the call returns.
                    m.UnloadRes(std::move(progress), std::move(complete), ignores ? &*ignores : nullptr);
                })
        .Method("LoadFile", &RM::LoadFile)
        .Method("LoadFileFromRemote", &RM::LoadFileFromRemote)
        .Method("PushRes", &RM::PushRes)
        .Method("TryLoadRes", &RM::TryLoadRes)
        .Method("RemoveViewRes", &RM::RemoveViewRes)
        .Method("RemoveByteFileDicRes", &RM::RemoveByteFileDicRes)
        .Method("RemoveLoadedRes", &RM::RemoveLoadedRes)
        .Method("RemoveResLoader", &RM::RemoveResLoader)
        .Method("DownloadModleManifest", &RM::DownloadModleManifest)
        .Method("LoadRemoteModelManifest", &RM::LoadRemoteModelManifest)
        .Method("LoadModle", &RM::LoadModle)
        .Method("isLoadedModel", &RM::isLoadedModel)
        .Method("isModelUpdate", &RM::isModelUpdate)
        .Method("GetModelSize", &RM::GetModelSize)
        .Property("byteFileDic", [](RM& m) {
            // Builds a new map on each read and copies the bytes of every entry. A script
            // therefore holds a snapshot: changing it leaves _byteFileDic as it was, and entries
            // added later do not show up. A loop should read the property once and keep the
            // result.
            return std::map<std::string, Bytes>(m._byteFileDic.begin(), m._byteFileDic.end());
        })
        .Field("resVersionOnlyDisplay", &RM::resVersionOnlyDisplay)
        .Field("isDebug", &RM::isDebug)
        .Field("remoteManifest", &RM::remoteManifest)
        .Field("localManifest", &RM::localManifest)
        .Field("remoteModelManifest", &RM::remoteModelManifest)
        .Field("localModelManifest", &RM::localModelManifest)
        .Field("appVersion", &RM::appVersion)
        .Field("assetBundleManifest", &RM::assetBundleManifest)
        .Event("completeAction", &RM::completeAction)
        .Event("progressAction", &RM::progressAction)
        .Event("errorAction", &RM::errorAction)
        .Field("modelCompleteAction", &RM::modelCompleteAction)
        .Field("modelProgressAction", &RM::modelProgressAction)
        .Field("modelErrorAction", &RM::modelErrorAction)
        .Event("modelMainfestCompleteAction", &RM::modelMainfestCompleteAction);

    using FU = FileUtil;
    // The wrapped calls return a result object in C++, of which scripts get only the ok flag.
    // DeleteFile, ReadFile and ExistFile are bound directly and hand over their own return values.
    // FileHelper below has a DeleteFile too, so the class name decides which one runs.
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
                    // Leaving coding out calls the two-argument form, so the default encoding
                    // stays defined in FileHelper and is not repeated here. An empty string counts
                    // as given and is passed on.
                    if (coding) FH::WriteAllText(path, content, *coding);
                    else FH::WriteAllText(path, content);
                })
        .Static("ReadAllText",
                [](const std::string& path, std::optional<std::string> coding) {
                    // Follows the rule of WriteAllText, so leaving coding out of both calls rests
                    // on FileHelper's own defaults. A script that names an encoding when writing
                    // should name the same one here.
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
