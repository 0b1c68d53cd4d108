#pragma once
// The three commands of botblocks-dl. Each writes its report to `out`, its errors to `err`
// (one line starting with "botblocks-dl: "), and answers the exit code:
//   0 done; 1 the input was read but is faulty (a dump with a bad record) or the output could
//   not be written; 2 the input could not be read or is no valid project.
#include <cstdint>
#include <ostream>
#include <string>

namespace tools::dl {

enum class ConvertForm { Auto, Nested, Flat };

struct CompileOptions {
    std::string projectPath;
    std::string outputPath;
    std::string programName;     // empty: the project file's name
    int slotStart = 0;           // the first value slot (0..199)
    std::string languageSymbol = "en";  // for the Q012 speaker's sound names
};

class DlCommands {
public:
    // Builds the blocks of the project as the workspace does, assembles the tree from the main
    // block, compiles and writes the download file.
    static int Compile(const CompileOptions& options, std::ostream& out, std::ostream& err);
    // One line per record: position, kind, index, function code and label, the four
    // parameters with their types, the value slot; bad markers, checksums and a short file are
    // reported.
    static int Dump(const std::string& path, std::ostream& out, std::ostream& err);
    static int Convert(const std::string& projectPath, const std::string& outputPath, ConvertForm form, std::ostream& out,
                       std::ostream& err);

    // Label of a function code as dump prints it.
    static std::string FunctionLabel(int functionCode);
};

}  // namespace tools::dl
