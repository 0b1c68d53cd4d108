#pragma once
// FileHelper: file functions for the scripts, with the path variables "$(name)":
//   $(dataPath) the application's directory, $(persistentDataPath) the persistent data directory,
//   $(streamingAssetsPath) the packaged data directory; any other name becomes "".
// Writes replace files crash-safely (FileUtil::ReplaceFile).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace resources {

class FileHelper {
public:
    // The platform's default text encoding.
    static inline std::string _encoding = "UTF-8";

    static std::vector<uint8_t> WriteAllBytes(const std::string& path, const std::vector<uint8_t>& content);
    static std::vector<uint8_t> ReadAllBytes(const std::string& path);
    static void WriteAllText(const std::string& path, const std::string& content);
    // `coding` is an iconv encoding name ("UTF-16LE", "GBK", ...); the text is UTF-8.
    static void WriteAllText(const std::string& path, const std::string& content, const std::string& coding);
    static std::string ReadAllText(const std::string& path);
    static std::string ReadAllText(const std::string& path, const std::string& coding);
    static void CreateDirectory(const std::string& path);
    static bool DeleteFile(const std::string& file);
    static bool DeleteDirectory(const std::string& path);
    // Every file under path, recursively, newest write time first.
    static std::vector<std::string> GetDeepFiles(const std::string& path);
    // Order of GetDeepFiles: negative when x was written later than y.
    static int ComparisonFiles(const std::string& x, const std::string& y);
    // GetDeepFiles of the host's share directory for the robot type; none without a directory.
    static std::optional<std::vector<std::string>> GetFileList(int robotType);
    // Set at start by the host layer: the share directory for a robot type ("" when none).
    static inline std::function<std::string(int)> shareFilePathProvider;

    static std::string InterpretPath(const std::string& origPath);
    static std::string AssignVarValue(const std::string& origPath, const std::string& var, const std::string& val);
    static std::string GetFileName(const std::string& fileFullName);
    static bool IsFile(const std::string& fileFullName, const std::string& fix);
    // key=value lines up to the end or the first empty line; the first value of a key wins.
    static std::map<std::string, std::string> ReadForEveryLine(const std::string& strContent);

    // Text conversion through iconv; none when the encoding is unknown or the text does not convert.
    static std::optional<std::string> Convert(const std::string& text, const std::string& from, const std::string& to);
};

}  // namespace resources
