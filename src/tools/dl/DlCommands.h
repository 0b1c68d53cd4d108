#pragma once
// The three commands of botblocks-dl. Each writes its report to `out`, its errors and warnings
// to `err` (lines starting with "botblocks-dl: "), and answers the exit code, as the other tools
// do: 0 done; 1 bad input (a file that cannot be read, is no valid project or no download file,
// a dump with a bad record) or output that cannot be written; 2 bad usage (an option out of its
// range; the command line's own errors are main's).
#include <cstdint>
#include <ostream>
#include <string>

namespace tools::dl {

enum class ConvertForm { Auto, Nested, Flat };

struct CompileOptions {
    std::string projectPath;
    std::string outputPath;
    std::string programName;     // empty: the project file's name without its extension
    int slotStart = 0;           // the first value slot (0..199)
    std::string languageSymbol = "en";  // for the Q012 speaker's sound names: one of LANGUAGE_SYMBOLS
};

// The voice file sets of the robot's speaker.
inline constexpr const char* LANGUAGE_SYMBOLS[] = {"en", "cn"};

class DlCommands {
public:
    // Builds the blocks of the project as the workspace does, assembles the tree from the main
    // block, compiles and writes the download file. A flat project is read as it streams in.
    // A saved value that a block reads as a number but is none compiles as the block takes it
    // (its fallback), with a warning naming the block.
    static int Compile(const CompileOptions& options, std::ostream& out, std::ostream& err);
    // One line per record: position, kind, index, function code and label, the four
    // parameters with their types, the value slot; bad markers, checksums and a short file are
    // reported. A file whose first record has neither the marker nor the header's kind is refused
    // as no download file.
    static int Dump(const std::string& path, std::ostream& out, std::ostream& err);
    static int Convert(const std::string& projectPath, const std::string& outputPath, ConvertForm form, std::ostream& out,
                       std::ostream& err);

    // Label of a function code as dump prints it.
    static std::string FunctionLabel(int functionCode);
};

}  // namespace tools::dl
