/*
 * Loads the version file of the currently selected machine type into static tables and answers
 * lookups from them. Lookups go through GetDatas, which compares the selected type with the one
 * last loaded and calls LoadData when the tables are missing or belong to another type. LoadData
 * fills the key-value table and the file entries together; per-language lists are filtered from
 * those entries on first request and cached until the next load or Clear.
 */
#include "firmware/FirmwareUpgradeData.h"

#include <stdexcept>

#include "platform/engine/core/Console.h"
#include "protocol/MessageConf.h"
#include "resources/FileUtil.h"
#include "resources/ResMgr.h"
#include "resources/ResPath.h"
#include "shell/DebugUtil.h"
#include "shell/NumberText.h"

namespace firmware {

using shell::DebugUtil;

namespace {

// The function-local static is built on first use, so a loader can be set before other statics are
// initialised.
FirmwareUpgradeData::TextLoader& Loader() {
    static FirmwareUpgradeData::TextLoader loader;
    return loader;
}

// An absent packaged file gives an empty text, which LoadData treats as no package.
std::string LoadText(const std::string& path) {
    if (Loader()) return Loader()(path);
    if (auto* rm = resources::ResMgr::instance()) return rm->LoadText(path);
    std::string packaged = resources::ResPath::GetPackagedPath(path);
    return resources::FileUtil::ExistFile(packaged) ? resources::FileUtil::ReadFile(packaged) : std::string();
}

// Keeps empty pieces and returns at least one: "a||b" at "|" gives "a", "", "b". The separator
// must not be empty, or the loop would not advance.
std::vector<std::string> Split(const std::string& s, const std::string& sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return out;
        start = at + sep.size();
    }
}

// Bad input does not throw: 4294967296, one above the 32-bit maximum, is logged and becomes 0.
uint32_t ParseUInt32(const std::string& part) {
    shell::NumberText::Error error = shell::NumberText::Error::None;
    if (auto v = shell::NumberText::ReadInteger<uint32_t>(part, &error)) return *v;
    if (error == shell::NumberText::Error::OutOfRange)
        engine::Console::Info("try to parse " + part + " to UInt32 fail.Value was either too large or too small for a UInt32.");
    else
        engine::Console::Info("try to parse " + part + " to UInt32 fail.Input string was not in a correct format.");
    return 0;
}

// Both slashes must be present, so "audio/en/a.bin" is English while "en/a.bin" is Universal.
FirmwareLanguageType LanguageOf(const std::string& path) {
    if (path.find("/en/") != std::string::npos) return FirmwareLanguageType::English;
    if (path.find("/cn/") != std::string::npos) return FirmwareLanguageType::Chinese;
    return FirmwareLanguageType::Universal;
}

}  // namespace

void FirmwareUpgradeData::SetTextLoader(TextLoader loader) { Loader() = std::move(loader); }

std::string FirmwareUpgradeData::PackageDirectory(int machineType) {
    return CERIDA_RELATIVE_PATH + DebugUtil::Format("{0:X2}", machineType);
}

std::string FirmwareUpgradeData::VersionFilePath(int machineType) {
    return DebugUtil::Format("{0}/{1}", PackageDirectory(machineType), VERSION_FILE);
}

void FirmwareUpgradeData::Clear() {
    _firmwareUpgradeData.reset();
    _firmwareUpgradeStructs.clear();
    _firmwareLanguageTypes.clear();
    nPreMachineType = -1;
}

const std::map<std::string, std::string>* FirmwareUpgradeData::GetDatas() {
    int current = protocol::MessageConf::machineType();
    // Dropping the tables before loading matters because LoadData leaves them untouched when the
    // text is empty; the old type's files would otherwise be served for the new one.
    if (_firmwareUpgradeData && nPreMachineType != current) {
        _firmwareUpgradeData.reset();
        _firmwareUpgradeStructs.clear();
        _firmwareLanguageTypes.clear();
        LoadData();
    }
    if (!_firmwareUpgradeData) LoadData();
    return _firmwareUpgradeData ? &*_firmwareUpgradeData : nullptr;
}

void FirmwareUpgradeData::LoadData() {
    int machineType = protocol::MessageConf::machineType();
    std::string text = LoadText(VersionFilePath(machineType));
    if (text.empty()) return;
    std::vector<std::string> lines = Split(text, text.find("\r\n") != std::string::npos ? "\r\n" : "\r");

    // Parsing fills locals that are moved into the statics only after the last line, so a throw
    // midway cannot leave half a table.
    std::map<std::string, std::string> table;
    std::vector<FirmwareUpgradeStruct> entries;
    for (const auto& line : lines) {
        if (line.empty()) continue;
        auto fields = Split(line, ":");
        if (fields.size() < 2) throw std::runtime_error("version file line without \":\": " + line);
        const std::string& key = fields[0];
        const std::string& value = fields[1];
        if (!table.emplace(key, value).second) throw std::runtime_error("duplicate key in the version file: " + key);
        // Plain values such as "cn_res_version:12" stay in the table only;
        // "audio/en/a.bin:500|2048" also becomes an entry with fileName "a.bin", crc 500 and
        // fileSize 2048.
        if (value.find('|') == std::string::npos) continue;
        auto numbers = Split(value, "|");
        if (numbers.size() < 2) throw std::runtime_error("file entry without crc and size: " + line);
        FirmwareUpgradeStruct s;
        s.firmwareLanguageType = LanguageOf(key);
        s.path = key;
        size_t slash = key.rfind('/');
        s.fileName = slash == std::string::npos ? key : key.substr(slash + 1);
        s.crc = ParseUInt32(numbers[0]);
        s.fileSize = ParseUInt32(numbers[1]);
        entries.push_back(std::move(s));
    }
    _firmwareUpgradeData = std::move(table);
    _firmwareUpgradeStructs = std::move(entries);
    // Cached lists were filtered from the previous entries, including empty ones cached while
    // nothing was loaded.
    _firmwareLanguageTypes.clear();
    nPreMachineType = machineType;
}

std::string FirmwareUpgradeData::GetValue(const std::string& key) {
    const auto* data = GetDatas();
    if (!data)
        throw std::runtime_error("no firmware package for machine type " +
                                 std::to_string(protocol::MessageConf::machineType()));
    auto it = data->find(key);
    return it == data->end() ? std::string() : it->second;
}

const std::vector<FirmwareUpgradeStruct>& FirmwareUpgradeData::GetFirmwareUpgradeFiles(int language) {
    // Must run before the cache lookup, since a changed machine type clears the cache.
    GetDatas();
    auto it = _firmwareLanguageTypes.find(language);
    if (it != _firmwareLanguageTypes.end()) return it->second;
    std::vector<FirmwareUpgradeStruct> list;
    for (const auto& s : _firmwareUpgradeStructs)
        if (int(s.firmwareLanguageType) == language || s.firmwareLanguageType == FirmwareLanguageType::Universal)
            list.push_back(s);
    // Adding other languages does not move this list, so the returned reference holds until a
    // reload or Clear.
    return _firmwareLanguageTypes[language] = std::move(list);
}

}  // namespace firmware
