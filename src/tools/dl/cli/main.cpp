// botblocks-dl: the download compiler on the command line.
//   botblocks-dl compile PROJECT [--name NAME] [--slot-start N] [--language-symbol SYM] -o FILE
//   botblocks-dl dump FILE
//   botblocks-dl convert PROJECT -o FILE [--flat|--nested]
#include <CLI/CLI.hpp>

#include <iostream>

#include "platform/engine/core/AppVersion.h"
#include "platform/engine/core/Console.h"
#include "tools/dl/DlCommands.h"

// CLI11 writes parsed values straight into the variables bound below, so each of them must live
// until the command has run. Exactly one subcommand is required, which is why the last return can
// take convert for granted.
int main(int argc, char** argv) {
    CLI::App app{"botblocks-dl: compile block projects to download files, print download files, convert projects"};
    app.set_version_flag("--version", std::string("botblocks-dl ") + engine::PACKAGED_APP_VERSION);
    app.require_subcommand(1);
    bool verbose = false;
    app.add_flag("-v,--verbose", verbose, "Show the compiler's log lines");

    // The struct's own defaults stand for options that are not given: slot 0 and "en".
    tools::dl::CompileOptions compile;
    auto* c = app.add_subcommand("compile", "Compile a project's main program into a download file");
    c->add_option("PROJECT", compile.projectPath, "Project file (nested or flat form)")->required();
    c->add_option("-o,--output", compile.outputPath, "Download file to write")->required();
    c->add_option("--name", compile.programName, "Program name in the file (default: the project file's name without its extension)");
    // Any int parses here; the range named in the help text is not enforced by this option.
    c->add_option("--slot-start", compile.slotStart, "First value slot, 0 to 199 (default 0)");
    c->add_option("--language-symbol", compile.languageSymbol, "Language symbol of voice sound names (en or cn; default en)");

    std::string dumpPath;
    auto* d = app.add_subcommand("dump", "Print the records of a download file");
    d->add_option("FILE", dumpPath, "Download file")->required();

    std::string convertIn, convertOut;
    bool flat = false, nested = false;
    auto* v = app.add_subcommand("convert", "Rewrite a project in the nested or the flat form");
    v->add_option("PROJECT", convertIn, "Project file")->required();
    v->add_option("-o,--output", convertOut, "Project file to write")->required();
    auto* fFlat = v->add_flag("--flat", flat, "Write the flat form");
    // The exclusion works in both directions, so giving both flags is a parse error and ends with
    // exit code 2.
    v->add_flag("--nested", nested, "Write the nested form (fails when it would exceed 4 MiB)")->excludes(fFlat);

    // Exit codes as the other tools: 2 for bad usage.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 throws for --help and --version too. Their exit code is 0 and passes through,
        // while the library's various error codes all become 2.
        return app.exit(e) == 0 ? 0 : 2;
    }
    engine::Console::SetEnabled(verbose);  // no log lines, and no log file, unless asked for

    if (c->parsed()) return tools::dl::DlCommands::Compile(compile, std::cout, std::cerr);
    if (d->parsed()) return tools::dl::DlCommands::Dump(dumpPath, std::cout, std::cerr);
    // With neither flag the form is Auto. The order of the tests decides nothing, since both flags
    // together never get past the parser.
    const auto form = flat ? tools::dl::ConvertForm::Flat : nested ? tools::dl::ConvertForm::Nested : tools::dl::ConvertForm::Auto;
    return tools::dl::DlCommands::Convert(convertIn, convertOut, form, std::cout, std::cerr);
}
