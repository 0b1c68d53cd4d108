#pragma once
// FirmwareUpgradeData: the firmware package of the selected machine type, read from its version
// file "extenddatas/cerida/<type as {0:X2}>/version.txt" through the resource manager (the
// hot-update directory first, the packaged resources otherwise).
//
// Version file: lines split at CR LF when the text holds CR LF anywhere, else at CR (empty
// lines skipped); each line "key:value" (further ":" fields ignored, keys unique). A value with
// "|" makes a file entry: key = path in the package, value = "crc|size" (decimal unsigned; a
// part that does not read as one is logged and counts as 0). Language by path: "/en/" English,
// else "/cn/" Chinese, else Universal. A line without ":", a duplicate key or an entry with
// fewer than two numbers makes loading throw; the tables then stay unloaded.
// The tables are dropped and read again when the selected machine type changes.
// Frame-loop thread only.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "firmware/FirmwareUpgradeStruct.h"

namespace firmware {

class FirmwareUpgradeData {
public:
    static constexpr const char* CERIDA_RELATIVE_PATH = "extenddatas/cerida/";
    static constexpr const char* VERSION_FILE = "version.txt";

    static inline int nPreMachineType = -1;

    // The key-value table (loading or reloading it first when needed); none when the machine
    // type has no readable version file.
    static const std::map<std::string, std::string>* GetDatas();
    // The value of `key`, or "" when absent. Throws when no table is loaded.
    static std::string GetValue(const std::string& key);
    // The files of that language plus the Universal ones, in version-file order.
    static const std::vector<FirmwareUpgradeStruct>& GetFirmwareUpgradeFiles(int firmwareLanguageType);
    // (Re)reads the version file of the current machine type.
    static void LoadData();

    // "extenddatas/cerida/08" for machine type 8.
    static std::string PackageDirectory(int machineType);
    static std::string VersionFilePath(int machineType);
    // The file entries in version-file order.
    static const std::vector<FirmwareUpgradeStruct>& Entries() { return _firmwareUpgradeStructs; }
    static void Clear();

    // How the version file text is read (default: ResMgr.LoadText, or the packaged file when
    // there is no resource manager). Tests replace it.
    using TextLoader = std::function<std::string(const std::string& path)>;
    static void SetTextLoader(TextLoader loader);

private:
    static inline std::optional<std::map<std::string, std::string>> _firmwareUpgradeData;
    static inline std::vector<FirmwareUpgradeStruct> _firmwareUpgradeStructs;
    static inline std::map<int, std::vector<FirmwareUpgradeStruct>> _firmwareLanguageTypes;
};

}  // namespace firmware
