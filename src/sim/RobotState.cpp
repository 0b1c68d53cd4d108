/*
 * Keeps the virtual robot's versions, language and file list in memory and copies them to and from
 * a state directory. Load and Save move the list and versions through state.json, while PutFile
 * and ClearFiles change the list together with the stored contents. Neither of those two writes
 * state.json, so a caller must call Save afterwards for the change to survive a restart. An empty
 * directory name turns the disk work off, and the calls then succeed on memory alone.
 */
#include "sim/RobotState.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "shell/CRCUtil.h"

namespace sim {

namespace fs = std::filesystem;
using nlohmann::json;

uint32_t Crc32(const uint8_t* data, size_t size) { return shell::CRCUtil::GetCRCValue({data, size}); }

// Works character by character: "cn/a b.mp3" becomes "cn_a_b.mp3". The cast to unsigned char is
// needed because isalnum is undefined for negative values, which bytes above 127 can be.
std::string RobotState::SafeFileName(const std::string& name) {
    std::string base = name;
    for (char& c : base)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) c = '_';
    // These names would mean the directory itself or its parent, or nothing; the prefix turns ".."
    // into "_..", an ordinary file name.
    if (base.empty() || base == "." || base == "..") base = "_" + base;
    return base;
}

// A missing state file is a first start, not an error: the members keep what they had and the
// result is true.
bool RobotState::Load(const std::string& dir, std::string* error) {
    if (dir.empty()) return true;
    fs::path p = fs::path(dir) / "state.json";
    std::error_code ec;
    if (!fs::exists(p, ec)) return true;
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    try {
        json j = json::parse(s.str());
        // The firmware version is the one required top-level field: at() throws without it,
        // whereas the others fall back to a default. Wrong types throw too, and the handler below
        // turns each case into one message.
        auto fw = j.at("firmwareVersion").get<std::vector<int>>();
        if (fw.size() != 4) throw std::runtime_error("firmwareVersion must have four numbers");
        for (size_t i = 0; i < 4; ++i) firmwareVersion[i] = uint8_t(fw[i]);
        cnVersion = j.value("cnVersion", 0);
        enVersion = j.value("enVersion", 0);
        languageType = j.value("languageType", 0);
        files.clear();
        for (const auto& f : j.value("files", json::array())) {
            StoredFile sf;
            sf.name = f.at("name").get<std::string>();
            sf.size = f.at("size").get<uint32_t>();
            sf.crc = f.at("crc").get<uint32_t>();
            sf.kind = f.value("kind", "file");
            files.push_back(sf);
        }
        return true;
    } catch (const std::exception& e) {
        if (error) *error = "state file \"" + p.string() + "\" is unusable: " + e.what();
        return false;
    }
}

bool RobotState::Save(const std::string& dir, std::string* error) const {
    if (dir.empty()) return true;
    json j;
    j["firmwareVersion"] = {firmwareVersion[0], firmwareVersion[1], firmwareVersion[2], firmwareVersion[3]};
    j["cnVersion"] = cnVersion;
    j["enVersion"] = enVersion;
    j["languageType"] = languageType;
    json list = json::array();
    for (const auto& f : files) list.push_back({{"name", f.name}, {"size", f.size}, {"crc", f.crc}, {"kind", f.kind}});
    j["files"] = list;
    std::error_code ec;
    // The result isn't looked at here; if the directory can't be made, opening the temporary file
    // fails and reports it.
    fs::create_directories(dir, ec);
    fs::path tmp = fs::path(dir) / "state.json.tmp", dst = fs::path(dir) / "state.json";
    {
        // The inner scope closes the stream before the rename, so the finished file is what takes
        // the place of the old one.
        std::ofstream out(tmp, std::ios::trunc);
        // File names come from the sender and may not be valid UTF-8. By default dump would throw
        // on them; with `replace` it writes a substitute character.
        out << j.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
        if (!out) {
            if (error) *error = "cannot write \"" + tmp.string() + "\"";
            return false;
        }
    }
    fs::rename(tmp, dst, ec);
    if (ec) {
        if (error) *error = "cannot replace \"" + dst.string() + "\": " + ec.message();
        return false;
    }
    return true;
}

// The content goes to disk before the list changes, so a failure leaves the list as it was and
// never names a file that wasn't stored.
bool RobotState::PutFile(const std::string& dir, const StoredFile& meta, const std::vector<uint8_t>& data,
                         std::string* error) {
    if (!dir.empty()) {
        std::error_code ec;
        fs::path fdir = fs::path(dir) / "files";
        fs::create_directories(fdir, ec);
        fs::path tmp = fdir / (SafeFileName(meta.name) + ".part"), dst = fdir / SafeFileName(meta.name);
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
            if (!out) {
                if (error) *error = "cannot write \"" + tmp.string() + "\"";
                return false;
            }
        }
        fs::rename(tmp, dst, ec);
        if (ec) {
            if (error) *error = "cannot store \"" + dst.string() + "\": " + ec.message();
            return false;
        }
    }
    for (auto& f : files)
        if (f.name == meta.name) {
            f = meta;
            return true;
        }
    files.push_back(meta);
    return true;
}

// An exact match anywhere in the list beats a match on the last path part, hence two passes. The
// pointer goes into `files`, so it is good only until that list next changes.
const StoredFile* RobotState::Find(const std::string& name) const {
    for (const auto& f : files)
        if (f.name == name) return &f;
    // The controller's file system is flat: "a.mp3" finds "extenddatas/cerida/08/cn/a.mp3".
    auto base = [](const std::string& n) {
        auto slash = n.find_last_of('/');
        return slash == std::string::npos ? n : n.substr(slash + 1);
    };
    for (const auto& f : files)
        if (base(f.name) == base(name)) return &f;
    return nullptr;
}

void RobotState::ClearFiles(const std::string& dir) {
    files.clear();
    if (dir.empty()) return;
    std::error_code ec;
    fs::remove_all(fs::path(dir) / "files", ec);
}

// Adds up the listed sizes, not those on disk. The sum has 64 bits because several 32-bit sizes
// together can pass 4 GiB.
uint64_t RobotState::UsedBytes() const {
    uint64_t n = 0;
    for (const auto& f : files) n += f.size;
    return n;
}

}  // namespace sim
