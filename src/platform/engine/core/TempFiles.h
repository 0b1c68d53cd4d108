#pragma once
// TempFiles: the temporary files that a safe file replace writes before it renames them into
// place: ".<name>.tmpXXXXXX" beside the file (the file utility's replace) and "<name>.tmp-XXXXXX"
// (the credential file). A process killed between the two leaves one behind, and nothing else
// would ever remove it; the stores remove stale ones when they start.
#include <chrono>
#include <string>
#include <string_view>

namespace engine {

class TempFiles {
public:
    // Whether `name` (a file name without its folder) is such a temporary file.
    static bool IsReplaceTemporary(std::string_view name);
    // Removes the temporary files directly in `dir` (not below it) last written at least `minAge`
    // ago; younger ones may belong to a replace still under way. Answers how many went.
    static int RemoveStale(const std::string& dir, std::chrono::seconds minAge = STALE_AFTER);

    // Far longer than any replace takes.
    static constexpr std::chrono::seconds STALE_AFTER{30};
};

}  // namespace engine
