/*
 * Finds, lists and reads the project files of the current robot type, and passes replies and
 * screen events on to subscribers. Reads by project name start at GetProjectFileFullPath, whose
 * empty path for a refused name becomes empty text in ReadProjectText and no project in Parse, so
 * the steps between need no error handling of their own. Paths are built anew at each call from
 * the current robot index, so a change of robot moves the store to another directory at once. File
 * system errors are collected in error codes, and shorten or empty a result instead of throwing.
 */
#include "program/ScratchProgrammingProxy.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "platform/engine/core/Paths.h"
#include "platform/engine/core/TempFiles.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "program/SafeFileName.h"
#include "program/ScratchConstants.h"
#include "protocol/RunControlMessages.h"
#include "resources/FileUtil.h"
#include "shell/Adapter.h"
#include "shell/DebugUtil.h"

namespace program {

using shell::DebugUtil;

void ScratchProgrammingProxy::OnReceivedScratchCallback(ScratchReceivePtr scratchReceive) {
    if (onReceivedScratchCallbackDelegate.Empty()) {
        DebugUtil::MyLog("onReceivedScratchCallbackDelegate is null");
        return;
    }
    DebugUtil::MyLog("onReceivedScratchCallbackDelegate is not null");
    // Handlers are therefore called only with a reply that exists.
    if (!scratchReceive) {
        DebugUtil::MyLog("scratchReceive is null");
        return;
    }
    // Over a snapshot: handlers unsubscribe themselves while the list is being invoked.
    onReceivedScratchCallbackDelegate.Invoke(scratchReceive);
}

bool ScratchProgrammingProxy::IsInstructionChainExecuteComplete(const Instruction* instruction) {
    // The first instruction decides whether the chain is looked at. If it is complete and its
    // successor is not, the loop answers false; if it is itself incomplete, the answer is true
    // without looking further.
    if (!instruction || !instruction->isExecuteComplete) return true;
    for (const Instruction* i = instruction; i; i = i->subsequentInstruction.get())
        if (!i->isExecuteComplete) return false;
    return true;
}

// ---- projects ----

namespace fs = std::filesystem;

namespace {
// Creation time of a file (birth time where the file system keeps one, else the change time).
int64_t CreationTimeNs(const std::string& path) {
#ifdef STATX_BTIME
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_CTIME, &sx) == 0) {
        // statx can succeed without a birth time, so stx_mask has to be asked which of the two
        // fields was filled in.
        const auto& t = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
        // Seconds and nanoseconds become one sortable number: 2 s and 5 ns give 2000000005.
        return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
#endif
    // Reached where statx has no birth time support at build time, or where the call failed.
    struct stat st {};
    // Zero sorts behind files with a later time, so an entry that cannot be examined ends up last
    // in the newest-first list.
    if (::stat(path.c_str(), &st) != 0) return 0;
    return static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

// Leftovers of a save interrupted by a crash (the safe replace's temporary files).
bool IsTemporaryFile(const std::string& name) {
    // The leading dot, the middle part and exactly six closing characters are all required:
    // ".Program.tmpAb12Z9" matches, "Program.tmpAb12Z9" does not and stays visible as a project.
    // Being static, the pattern is compiled once.
    static const std::regex tmp(R"(^\..+\.tmp[A-Za-z0-9]{6}$)");
    return std::regex_match(name, tmp);
}

std::string ReadProjectText(const std::string& path) { return path.empty() ? std::string() : resources::FileUtil::ReadFile(path); }

std::shared_ptr<SerializableInstructionItemList> Parse(const std::string& text, const std::string& path) {
    // A missing file, a refused name and an empty file end here without a warning; only text that
    // fails to parse is logged.
    if (text.empty()) return nullptr;
    auto r = ProjectJson::Read(text);
    if (!r.project) DebugUtil::MyLogWarning("[READ PROJECT][Path = {0}][{1}]", path, r.error);
    return r.project;
}
}  // namespace

void ScratchProgrammingProxy::Awake() { RemoveStaleSaveFiles(); }

int ScratchProgrammingProxy::RemoveStaleSaveFiles() {
    // projects/<robot type>/ and projects/default/<robot type>/, for every robot type.
    const std::string root = GetProjectsRootPath();
    int removed = 0;
    std::error_code ec;
    // The robot directories sit at two depths, so both parents are scanned. A parent that cannot
    // be opened sets ec and ends just its own scan, since opening the next one sets ec afresh.
    for (const std::string& parent : {root, root + "default/"})
        for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
            // Separate from ec, so that an entry whose type cannot be read is passed over without
            // ending the scan.
            std::error_code fec;
            // is_directory follows links, hence the second test: a linked directory is not
            // cleaned, which keeps the removal inside the projects tree.
            if (it->is_directory(fec) && !it->is_symlink(fec)) removed += engine::TempFiles::RemoveStale(it->path().string());
        }
    if (removed > 0) DebugUtil::MyLog("[CLEAN PROJECTS][removed {0} temporary file(s) of unfinished saves]", removed);
    return removed;
}

// The closing slash matters, because callers append directory names directly.
std::string ScratchProgrammingProxy::GetProjectsRootPath() { return engine::Paths::PersistentDataPath() + "/projects/"; }

std::string ScratchProgrammingProxy::GetCurrentRobotTypeProjectSavePath() {
    return GetProjectsRootPath() + "Vesper" + std::to_string(shell::Adapter::CurrentRobotIndex()) + "/";
}

// Beside the robot-type directories, not inside one: a project may be named "default".
std::string ScratchProgrammingProxy::GetCurrentRobotTypeDefaultProjectSavePath() {
    return GetProjectsRootPath() + "default/Vesper" + std::to_string(shell::Adapter::CurrentRobotIndex()) + "/";
}

std::vector<std::string> ScratchProgrammingProxy::GetProjectNameList() {
    std::vector<std::string> names;
    const std::string dir = GetCurrentRobotTypeProjectSavePath();
    std::error_code ec;
    // Without this directory there is nothing to list, which is an ordinary empty result and not
    // an error.
    if (!fs::is_directory(dir, ec)) return names;
    std::vector<std::pair<int64_t, std::string>> files;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (!it->is_regular_file(fec)) continue;
        const std::string name = it->path().filename().string();
        if (IsTemporaryFile(name)) continue;
        files.emplace_back(CreationTimeNs(it->path().string()), name);
    }
    // Equal times fall back to the name, so the order does not depend on how the directory is
    // read. Entries (5, "b"), (5, "a") and (9, "c") come out as c, a, b.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first > b.first;
        return a.second < b.second;
    });
    names.reserve(files.size());
    for (auto& f : files) names.push_back(std::move(f.second));
    return names;
}

bool ScratchProgrammingProxy::IsProjectNameExist(const std::string& projectName) {
    const std::string path = GetProjectFileFullPath(projectName);
    std::error_code ec;
    // A refused name gives an empty path and so counts as not existing, as does a directory of
    // that name.
    return !path.empty() && fs::is_regular_file(path, ec);
}

std::string ScratchProgrammingProxy::GetProjectFileFullPath(const std::string& projectName) {
    // Functions that look up a project by name rely on this check, so a new one should take its
    // path from here instead of joining the strings itself.
    if (!SafeFileName::IsSafe(projectName)) return "";
    return GetCurrentRobotTypeProjectSavePath() + projectName;
}

std::string ScratchProgrammingProxy::GetProjectJsonString(const std::string& projectName) {
    return ReadProjectText(GetProjectFileFullPath(projectName));
}

std::shared_ptr<SerializableInstructionItemList> ScratchProgrammingProxy::GetSerializableInstructionItemList(
    const std::string& projectName) {
    const std::string path = GetProjectFileFullPath(projectName);
    return Parse(ReadProjectText(path), path);
}

std::string ScratchProgrammingProxy::GetDefaultProjectFileFullPath() {
    return GetCurrentRobotTypeDefaultProjectSavePath() + DEFAULT_PROJECT_FILE_NAME;
}

std::string ScratchProgrammingProxy::GetDefaultProjectJsonString() { return ReadProjectText(GetDefaultProjectFileFullPath()); }

std::shared_ptr<SerializableInstructionItemList> ScratchProgrammingProxy::GetDefaultProjectSerializableInstructionItemList() {
    const std::string path = GetDefaultProjectFileFullPath();
    return Parse(ReadProjectText(path), path);
}

void ScratchProgrammingProxy::OnOpenProject(const std::string& projectName) {
    if (!onOpenProjectDelegate.Empty()) onOpenProjectDelegate.Invoke(projectName);
}

void ScratchProgrammingProxy::OnProjectListChanged() {
    if (!onProjectListChangedDelegate.Empty()) onProjectListChangedDelegate.Invoke();
}

std::string ScratchProgrammingProxy::LastSavedFileName() {
    std::string s = engine::PlayerPrefs::GetString(ScratchConstants::SCRATCH_LAST_SAVED_FILE_NAME_KEY);
    // An absent key and a stored empty name are treated alike.
    return s.empty() ? ScratchConstants::SCRATCH_DEFAULT_SAVE_FILE_NAME : s;
}

std::string ScratchProgrammingProxy::LastDownloadFileName() {
    std::string s = engine::PlayerPrefs::GetString(ScratchConstants::SCRATCH_LAST_DOWNLOAD_FILE_NAME_KEY);
    return s.empty() ? ScratchConstants::SCRATCH_DEFAULT_DOWNLOAD_FILE_NAME : s;
}

void ScratchProgrammingProxy::SetLastDownloadFileName(const std::string& name) {
    engine::PlayerPrefs::SetString(ScratchConstants::SCRATCH_LAST_DOWNLOAD_FILE_NAME_KEY, name);
}

// Private to the proxy and its friend ScratchProgrammingController, whose SaveProject sets it
// after the name check.
void ScratchProgrammingProxy::SetLastSavedFileName(const std::string& name) {
    engine::PlayerPrefs::SetString(ScratchConstants::SCRATCH_LAST_SAVED_FILE_NAME_KEY, name);
}

}  // namespace program
