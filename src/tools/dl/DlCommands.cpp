/*
 * Turns saved block projects into download files, lists the records of such files, and rewrites
 * projects from one text form to another. Compile reads a project, builds the instruction tree of
 * its main program while using the project up, and passes that tree to a compiler component whose
 * bytes go to the output file. Dump works the other way round, decoding a file record by record
 * and counting its problems. Convert only reads and writes, without building instructions. The
 * commands keep no state between calls; each returns an exit code and sends its messages to the
 * error stream it is given.
 */
#include "tools/dl/DlCommands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "download/ScratchDownloadCommand.h"
#include "download/ScratchDownloadController.h"
#include "platform/engine/core/Utf8.h"
#include "platform/engine/scene/GameObject.h"
#include "program/BlockParameterModel.h"
#include "program/InstructionItemType.h"
#include "program/ProjectFormat.h"
#include "resources/FileUtil.h"
#include "shell/NumberText.h"

namespace tools::dl {

namespace {
using download::ScratchDownloadCommand;
// Dump reads fixed offsets up to byte 31 of a record, so its offsets and this length have to
// change together.
constexpr size_t RECORD = ScratchDownloadCommand::COMMAND_BYTES_LENGTH;
// Compared as a whole string in Compile's localize function, so the spelling here has to stay
// equal to the key that is looked up.
constexpr const char* LANGUAGE_SYMBOL_KEY = "ui.scratch_programming_view.intruction_item.speaker.language_symbol";

// Hands `code` back so that a command can report and leave in one return statement; ReadProject
// ignores the result because it returns a bool.
int Fail(std::ostream& err, int code, const std::string& message) {
    err << "botblocks-dl: " << message << "\n";
    return code;
}

// Sets `project` and `form` only on success. On failure the message has already been written, so
// callers just return 1.
bool ReadProject(const std::string& path, std::shared_ptr<program::SerializableInstructionItemList>& project,
                 program::ProjectTextForm& form, std::ostream& err) {
    std::error_code ec;
    // On some platforms a directory opens as a stream and fails only when read, so it is refused
    // here. A missing path passes this test and is reported by the open below. The error_code
    // overloads keep both queries from throwing.
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
        Fail(err, 1, "cannot read the project " + path + ": not a file");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail(err, 1, "cannot read the project " + path + ": " + std::strerror(errno));
        return false;
    }
    // Streamed: a flat project of any size is read without a copy of its text.
    auto parsed = program::ProjectJson::Read(in);
    if (!parsed.project) {
        Fail(err, 1, "the file " + path + " is no valid project: " + parsed.error);
        return false;
    }
    project = parsed.project;
    form = parsed.form;
    return true;
}

// Warns when a saved value that a block reads as a number is none: the block takes its fallback,
// as the app does when it opens the project. `number` counts the blocks of the program.
void WarnOfValuesThatAreNoNumbers(const program::SerializableInstructionItem& item, const program::BlockParameterModel& model,
                                  size_t number, std::ostream& err) {
    using shell::NumberText;
    // The model has already taken the saved data, so what it writes back shows the values it
    // really uses. Only keys whose text changed on that round trip are looked at further.
    program::SerializableInstructionItemData used;
    model.WriteData(used);
    for (const auto& [key, value] : used.ToDictionary()) {
        if (key == "Character") continue;  // text, as typed
        const auto saved = item.GetData(key);
        if (!saved || *saved == value) continue;
        // These three keys are tested as decimals and the rest as integers. A changed text that
        // still parses is merely another spelling and gets no warning; an empty decimal is
        // accepted as well.
        const bool decimal = key == "WaitTime" || key == "Operand1" || key == "Operand2";
        if (decimal ? (saved->empty() || NumberText::ReadFloat(*saved).has_value()) : NumberText::ReadInt(*saved).has_value())
            continue;
        err << "botblocks-dl: warning: block " << number << " of the program (" << program::InstructionItemTypeName(model.ItemType())
            << ", kind " << item.instructionItemType << ", at " << NumberText::FloatText(item.x) << ", " << NumberText::FloatText(item.y)
            << "): \"" << key << "\" is \"" << *saved << "\", not a number; it compiles as "
            << (value.empty() ? std::string("\"\"") : value) << "\n";
    }
}

// The instruction tree of the main program (the last top-level main block), built block by block
// as the workspace builds and assembles it: each block's parameter model takes the block's saved
// data and hands over its instruction, linked as the blocks are. The project is used up as it
// goes, and no model outlives its block, so what is held at any time is the instructions made so
// far and the part of the project still to come. Every block, also of stacks beside the main
// program, must be of a known kind. None (with `error`) when a kind is unknown or there is no
// main block.
program::InstructionPtr BuildMainProgram(std::shared_ptr<program::SerializableInstructionItemList> project,
                                         const program::BlockParameterModel::LocalizeFn& localize, std::ostream& err,
                                         std::string& error) {
    using program::Instruction;
    auto& top = project->serializableInstructionItemList;
    // The size stands for "none": no index equals it, so without a main block every stack is only
    // checked and `main` stays empty.
    size_t mainIndex = top.size();
    // The test comes before the decrement, so the body sees size-1 down to 0 and the unsigned
    // index never wraps inside it. The first hit is therefore the last main block.
    for (size_t i = top.size(); i-- > 0;)
        if (top[i] && top[i]->instructionItemType == static_cast<int32_t>(program::InstructionItemType::MainInstructionItem)) {
            mainIndex = i;
            break;
        }
    // One block waiting to be built. The raw `parent` stays valid because an instruction is linked
    // into the tree, or held by `main`, before its children are queued.
    struct Work {
        program::SerializableInstructionItemPtr item;
        Instruction* parent;  // none: a top-level block
        Instruction::Link link;
        bool program;  // part of the main program (else only checked)
    };
    // Depth first, in the order the workspace builds: a block, its slots, then its next block.
    std::vector<Work> work;
    // Pushed from last to first, because the stack gives back its newest entry first: the
    // top-level blocks are then handled in project order.
    for (size_t i = top.size(); i-- > 0;)
        if (top[i]) work.push_back({std::move(top[i]), nullptr, Instruction::Link::Subsequent, i == mainIndex});
    // `top` refers into this list and must not be used from here on. The blocks themselves have
    // moved to `work`; the list is freed here if the caller kept no other owner, which is why
    // Compile moves its pointer in.
    project.reset();
    program::InstructionPtr main;
    size_t number = 0;
    while (!work.empty()) {
        Work w = std::move(work.back());
        work.pop_back();
        auto model = program::BlockParameterModel::Create(w.item->instructionItemType, localize);
        if (!model) {
            error = "a block has the unknown kind " + std::to_string(w.item->instructionItemType);
            return nullptr;
        }
        // For these stacks the check of the kind above is all that is needed. Their data is not
        // applied and `number` does not advance, so warnings count main program blocks only.
        if (!w.program) {
            for (size_t i = 0; i < Instruction::LINK_COUNT; ++i)
                if (w.item->slots[i]) work.push_back({std::move(w.item->slots[i]), nullptr, Instruction::Link::Subsequent, false});
            continue;
        }
        // Has to come before the warning check, which compares the saved texts with what the model
        // made of them.
        model->ApplyData(w.item->serializableInstructionItemData);
        WarnOfValuesThatAreNoNumbers(*w.item, *model, ++number, err);
        program::InstructionPtr self = model->instruction();
        // Linking shares ownership of the instruction, which keeps it alive when `model` goes at
        // the end of this pass.
        if (w.parent)
            w.parent->LinkAt(w.link) = self;
        else
            main = self;
        // Pushed from the highest link to the lowest, so link 0 and everything below it is
        // finished before link 1 starts. The block numbers in warnings follow this order.
        for (size_t i = Instruction::LINK_COUNT; i-- > 0;)
            if (w.item->slots[i]) work.push_back({std::move(w.item->slots[i]), self.get(), static_cast<Instruction::Link>(i), true});
    }
    // Compile recognises this case by the text beginning with "no main", so that beginning must be
    // kept if the message is reworded.
    if (!main) error = "no main program block (kind 1)";
    return main;
}

// Only the low 16 bits are shown. The text takes seven bytes with its terminator, which fits the
// buffer.
std::string Hex4(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "0x%04X", v & 0xFFFF);
    return b;
}

std::string Value(float v) { return shell::NumberText::FloatText(v); }
}  // namespace

// Names a function code for Dump's listing. Code 0 in record 1 of kind CD is the program name and
// is handled by Dump before it gets here, so "Device" is what code 0 means in the other records.
std::string DlCommands::FunctionLabel(int code) {
    switch (code) {
        case ScratchDownloadCommand::FUNCTION_WAIT_TIME: return "WaitTime";
        case ScratchDownloadCommand::FUNCTION_CALCULATION: return "Calculation";
        case ScratchDownloadCommand::FUNCTION_JUMP: return "Jump";
        case ScratchDownloadCommand::FUNCTION_STEP_TO: return "StepTo";
        case ScratchDownloadCommand::FUNCTION_MOVE: return "Move";
        case ScratchDownloadCommand::FUNCTION_ROTATE: return "Rotate";
        case ScratchDownloadCommand::FUNCTION_ROTATE_AND_DELAY: return "RotateAndDelay";
        case ScratchDownloadCommand::FUNCTION_STOP_MOVEMENT: return "StopMovement";
        case ScratchDownloadCommand::FUNCTION_NECK_HORIZONTAL: return "NeckHorizontal";
        case ScratchDownloadCommand::FUNCTION_EYE_LED: return "EyeLed";
        case ScratchDownloadCommand::FUNCTION_OBSTACLES_Q012: return "ObstaclesQ012";
        case ScratchDownloadCommand::FUNCTION_OBSTACLES_DISTANCE_Q012: return "ObstaclesDistanceQ012";
        case ScratchDownloadCommand::FUNCTION_MICROPHONE: return "Microphone";
        case ScratchDownloadCommand::FUNCTION_FEEL_TOUCH_Q0: return "FeelTouchQ0";
        case ScratchDownloadCommand::FUNCTION_SPEAKER: return "Speaker";
        case 0: return "Device";
        default: return "Unknown";
    }
}

// Options are checked before the project is opened, so a bad option gives 2 even if the project is
// unreadable too. The output path is not touched until compilation has finished.
int DlCommands::Compile(const CompileOptions& o, std::ostream& out, std::ostream& err) {
    if (o.slotStart < 0 || o.slotStart >= download::ScratchDownloadController::VALUE_SLOT_COUNT)
        return Fail(err, 2, "--slot-start must be between 0 and 199");
    if (std::find(std::begin(LANGUAGE_SYMBOLS), std::end(LANGUAGE_SYMBOLS), o.languageSymbol) == std::end(LANGUAGE_SYMBOLS))
        return Fail(err, 2, "--language-symbol \"" + o.languageSymbol + "\" is not one of the robot's voices: en or cn");
    std::shared_ptr<program::SerializableInstructionItemList> project;
    program::ProjectTextForm form;
    if (!ReadProject(o.projectPath, project, form, err)) return 1;

    const std::string symbol = o.languageSymbol;
    // Answers only the voice key with the chosen symbol; any other key comes back unchanged, so no
    // language tables are needed here.
    auto localize = [symbol](const std::string& key) { return key == LANGUAGE_SYMBOL_KEY ? symbol : key; };
    std::string error;
    program::InstructionPtr main = BuildMainProgram(std::move(project), localize, err, error);
    if (!main && error.rfind("no main", 0) == 0)
        return Fail(err, 1, "the project " + o.projectPath + " has no main program block (kind 1)");
    if (!main) return Fail(err, 1, "the project " + o.projectPath + " cannot be built: " + error);

    // Without a given name the file's name minus its last extension is used: "games/walk.json"
    // becomes "walk".
    std::string name = o.programName.empty() ? std::filesystem::path(o.projectPath).stem().string() : o.programName;
    // Length is counted in UTF-16 units, so a character outside the basic plane counts as two.
    // Compilation goes on after the warning.
    if (engine::Utf16Length(name) > 20)
        err << "botblocks-dl: warning: the program name has more than 20 characters; the record keeps 30 at most\n";

    // The compiler is a component and needs a game object to live on. Destroying that object ends
    // the component too, so `compiler` must not be used afterwards.
    auto* go = engine::GameObject::Create("botblocks-dl");
    auto* compiler = go->AddComponent<download::ScratchDownloadController>();
    // Sets where slot numbering starts, so it must precede the compilation. The range check above
    // makes the narrowing cast lossless.
    compiler->SetCurrentRefIndex(static_cast<int16_t>(o.slotStart));
    const std::vector<uint8_t> bytes = compiler->GetCompiledInstructionBytes(name, main.get());
    // Read after compiling, when the index has moved past the slots used, and before the component
    // is destroyed.
    const int16_t nextSlot = compiler->CurrentRefIndex();
    engine::GameObject::DestroyImmediate(go);

    if (auto r = resources::FileUtil::ReplaceFile(o.outputPath, bytes); !r)
        return Fail(err, 1, "cannot write " + o.outputPath + ": " + r.error);
    out << "wrote " << o.outputPath << ": " << bytes.size() / RECORD << " records (" << bytes.size() << " bytes), program \""
        << name << "\", value slots " << o.slotStart << " up to " << nextSlot << "\n";
    return 0;
}

// A damaged record does not stop the listing: its faults are added to its line and counted, and
// the result is 1 if there were any.
int DlCommands::Dump(const std::string& path, std::ostream& out, std::ostream& err) {
    std::vector<uint8_t> data;
    if (auto r = resources::FileUtil::ReadBytes(path, data); !r) return Fail(err, 1, "cannot read " + path + ": " + r.error);
    // A first record with neither the marker nor the header's kind: some other file (a project, a
    // picture), not one to list record by record. A download file with a damaged header is still
    // listed, with its faults. The wording is the virtual robot's.
    if (data.size() >= 8 && !(data[0] == 0x55 && data[1] == 0xAA) && !(data[6] == 'A' && data[7] == 'P')) {
        // Affects only the hint in the message. The last case is a UTF-8 byte order mark, three
        // bytes starting with EF, followed by an opening brace.
        const bool project = data[0] == '{' || data[0] == '[' || (data.size() > 3 && data[0] == 0xEF && data[3] == '{');
        return Fail(err, 1, "\"" + path + "\" is not a download file: its first record has neither the marker 55 AA nor the header's kind \"AP\"" +
                                (project ? "; it looks like a project: compile it first" : ""));
    }
    int problems = 0;
    // Rounds down, so an incomplete last record is not decoded; it is reported after the loop.
    const size_t whole = data.size() / RECORD;
    for (size_t n = 0; n < whole; ++n) {
        const uint8_t* b = data.data() + n * RECORD;
        // Low byte first, whatever the host's byte order: 34 12 gives 0x1234.
        auto u16 = [b](size_t o) { return static_cast<unsigned>(b[o] | (b[o + 1] << 8)); };
        // Assembles the bits low byte first and copies them into a float, which avoids an
        // unaligned or wrongly typed read: 00 00 80 3F gives 1.0.
        auto f32 = [b](size_t o) {
            uint32_t bits = static_cast<uint32_t>(b[o]) | (static_cast<uint32_t>(b[o + 1]) << 8) |
                            (static_cast<uint32_t>(b[o + 2]) << 16) | (static_cast<uint32_t>(b[o + 3]) << 24);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return f;
        };
        unsigned sum = 0;
        // Starts at byte 4 because the marker (0 and 1) and the stored checksum (2 and 3) are not
        // part of the sum.
        for (size_t i = 4; i < RECORD; ++i) sum += b[i];
        const std::string kind{static_cast<char>(b[6]), static_cast<char>(b[7])};
        const unsigned fn = u16(8);
        std::ostringstream line;
        line << "#" << n << " " << (kind == "AP" || kind == "CD" || kind == "ED" ? kind : "??") << " index " << u16(4);
        if (kind == "AP") {
            line << " header";
        } else if (kind == "ED") {
            line << " end";
        } else if (n == 1 && kind == "CD" && fn == 0) {
            // One byte per character (the low byte of each UTF-16 unit): shown as Latin-1.
            std::string name;
            // Ends at a zero byte or at the end of the record, so a name filling the record needs
            // no terminator. Byte E9, for example, is written as the UTF-8 pair C3 A9.
            for (size_t i = 10; i < RECORD && b[i]; ++i) name += engine::Utf8Encode(b[i]);
            line << " fn 0 ProgramName \"" << name << "\"";
        } else {
            line << " fn " << fn << " " << FunctionLabel(static_cast<int>(fn));
            if (fn == ScratchDownloadCommand::FUNCTION_CALCULATION) {
                // The operator is the value of the third parameter, stored as a character code in
                // a float: 43.0 is shown as '+'.
                const float op = f32(21);
                // The range is tested first, which rejects NaN and keeps the cast to int in range;
                // the comparison then rejects fractions such as 43.5.
                if (op >= 32 && op < 127 && op == static_cast<float>(static_cast<int>(op))) line << " '" << static_cast<char>(op) << "'";
            }
            if (fn == ScratchDownloadCommand::FUNCTION_SPEAKER) {
                std::string sound;
                // The text starts where the first parameter's value would be and can run on over
                // the later ones. For these records the p1 to p4 shown below are therefore partly
                // the same bytes read as numbers.
                for (size_t i = 11; i < RECORD && b[i]; ++i) sound += static_cast<char>(b[i]);
                line << " \"" << engine::Utf8ToAscii(sound) << "\"";
            }
            // Each parameter is a type byte followed by a four-byte float, hence the steps of
            // five; the fourth ends at byte 29, just before the slot number at 30.
            static const size_t offsets[4] = {10, 15, 20, 25};
            for (int p = 0; p < 4; ++p) {
                const uint8_t t = b[offsets[p]];
                line << " p" << (p + 1) << " " << (t == 0 ? "lit" : t == 1 ? "slot" : "type" + std::to_string(t)) << ":"
                     << Value(f32(offsets[p] + 1));
            }
            line << " slot " << u16(30);
        }
        // Marker and checksum are checked for every kind of record, and one record can add two
        // problems.
        if (b[0] != 0x55 || b[1] != 0xAA) {
            line << "  BAD MARKER";
            ++problems;
        }
        // The stored checksum has 16 bits, so the computed sum is cut to the same width before
        // comparing.
        if (u16(2) != (sum & 0xFFFF)) {
            line << "  BAD CHECKSUM (stored " << Hex4(u16(2)) << ", computed " << Hex4(sum) << ")";
            ++problems;
        }
        out << line.str() << "\n";
    }
    if (data.size() % RECORD != 0) {
        err << "botblocks-dl: " << path << " is short: " << data.size() << " bytes, the last record has only "
            << data.size() % RECORD << " of " << RECORD << " bytes\n";
        ++problems;
    }
    // A file shorter than one record also has no whole records but was counted above; the
    // remainder test leaves only the file of zero bytes.
    if (whole == 0 && data.size() % RECORD == 0) {
        err << "botblocks-dl: " << path << " is empty\n";
        ++problems;
    }
    if (problems) err << "botblocks-dl: " << problems << " problem(s) in " << path << "\n";
    return problems ? 1 : 0;
}

int DlCommands::Convert(const std::string& projectPath, const std::string& outputPath, ConvertForm form, std::ostream& out,
                        std::ostream& err) {
    std::shared_ptr<program::SerializableInstructionItemList> project;
    program::ProjectTextForm was;
    if (!ReadProject(projectPath, project, was, err)) return 1;
    std::string text;
    // Flat holds unless a case below changes it: Write reports the form it chose through the
    // pointer, and the nested case sets it by hand.
    program::ProjectTextForm written = program::ProjectTextForm::Flat;
    switch (form) {
        case ConvertForm::Auto: text = program::ProjectJson::Write(*project, &written); break;
        case ConvertForm::Flat: text = program::ProjectJson::WriteFlat(*project); break;
        case ConvertForm::Nested: {
            // No result means the nested text would exceed its limit. The command then ends before
            // the output file is touched.
            auto nested = program::ProjectJson::WriteNested(*project);
            if (!nested)
                return Fail(err, 1, "the project is too large for the nested form (more than 4 MiB); use --flat or no option");
            text = std::move(*nested);
            written = program::ProjectTextForm::Nested;
            break;
        }
    }
    if (auto r = resources::FileUtil::ReplaceFile(outputPath, text.data(), text.size()); !r)
        return Fail(err, 1, "cannot write " + outputPath + ": " + r.error);
    out << "wrote " << outputPath << ": " << (written == program::ProjectTextForm::Nested ? "nested" : "flat") << " form, "
        << text.size() << " bytes, " << project->Count() << " top-level block(s)\n";
    return 0;
}

}  // namespace tools::dl
