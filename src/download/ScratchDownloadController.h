#pragma once
// ScratchDownloadController: compiles a block program into download records and writes the
// download file.
//
// Compile: a header record, the program name record (index 0), the records of the chain after
// the main block, the end record. Control flow becomes Jump records on value slots and StepTo
// records; operators become Calculation records; each sensor reading and calculation result
// lands in a value slot. Jump and step targets are entry indices (the index the next record
// would get before the target chain is compiled), never taken from a record a compile returns.
//
// The record counter restarts at 0 with every compile; the value-slot counter (0..199, cyclic)
// continues across compiles for the life of the service. The returned list is the service's
// own and is refilled by the next compile.
//
// Blocks that cannot be compiled are left out by kind: an incomplete If or If-Else is skipped
// and the chain after it compiled; an incomplete loop or wait-until, or a block of a kind not
// compiled here, ends its chain. A condition or operand whose compile gives no result record is
// taken back out of the list and treated as missing (a condition) or as the typed value (an
// operand): no record ever reads a slot that nothing wrote.
//
// SendDownload writes the records of a compile as the file <local root>/<file name> (no
// extension), replacing a file of that name safely (temporary file, then rename). The file name is
// the program name as typed; a name that would leave the local root (a path separator, "..") is
// refused before anything is compiled or written. Once a file is written, onDownloadWritten is
// told its path (the compile's list and record map are still the ones of that file then).
//
// Chains are walked in a loop, so long programs do not nest calls; nesting (conditions,
// branches, loop bodies, operands) recurses once per level.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "download/ScratchDownloadCommand.h"
#include "platform/engine/core/CallbackList.h"
#include "program/BlockKind.h"
#include "program/Instruction.h"
#include "resources/FileUtil.h"
#include "shell/SingletonMono.h"

namespace download {

class ScratchDownloadController : public shell::SingletonMono<ScratchDownloadController> {
public:
    static constexpr int VALUE_SLOT_COUNT = 200;

    // The whole compile; the list stays valid until the next compile.
    const std::vector<ScratchDownloadCommand>& GetScratchDownloadCommandList(std::string_view programName,
                                                                             const program::Instruction* mainProgramInstruction);
    // The 40 bytes of every record of a compile, in list order.
    std::vector<uint8_t> GetCompiledInstructionBytes(std::string_view programName,
                                                     const program::Instruction* mainProgramInstruction);

    // Compiles with `fileName` as the program name and writes the download file. Answers the
    // outcome (the dialog reports success either way, as before; tools use the error).
    resources::FileResult SendDownload(const std::string& fileName, const program::Instruction* mainProgramInstruction);
    // After SendDownload wrote a file: its path.
    engine::CallbackList<void(const std::string&)> onDownloadWritten;
    // Logs "下载虚拟大脑路径：" with the local root directory and answers "" (nothing uses it).
    std::string GetDownloadBinFileSavePathForVirtualBrain();

    // Record map of the last compile, parallel to its list: the instruction each record came from
    // (its block lights while the record runs); none for the header, the program name and the
    // end record. Each block owns its instruction for its whole life, so the pointer names it.
    const std::vector<const program::Instruction*>& RecordInstructions() const { return _recordInstructions; }
    // Positions in the list of the records that came from `instruction`, in list order.
    std::vector<size_t> RecordsOf(const program::Instruction* instruction) const;
    // The instructions the last compile met, in the order it met them, that gave no record a
    // download file can act on: no record at all, or only records of function code 0 (shared by
    // neck vertical, suction, the LED strips, show text and most later sensors).
    std::vector<const program::Instruction*> InstructionsWithoutActingRecord() const;
    // The function code in bytes 8..9 of a record.
    static uint16_t FunctionOf(const ScratchDownloadCommand& command);

    // The value slot the next sensor or calculation record will get (before wrapping).
    int16_t CurrentRefIndex() const { return _currentRefIndex; }
    // Sets the value-slot counter (tools start a compile at a chosen slot).
    void SetCurrentRefIndex(int16_t refIndex) { _currentRefIndex = refIndex; }

private:
    static constexpr int NONE = -1;  // no result record

    // Outcome of one block: its result record (a position in the list, or NONE) and the block
    // to compile next in the same chain (none ends the chain). `passOn` marks a skipped If,
    // whose result is that of the chain after it.
    struct BlockOutcome {
        int result = NONE;
        const program::Instruction* next = nullptr;
        bool passOn = false;
    };
    struct Mark {
        size_t listSize;
        int16_t instructionIndex;
        int16_t refIndex;
    };

    int16_t GetNextInstructionIndex();
    int16_t GetNextRefIndex();
    // Compiles `instruction` and the chain after it; answers the block's result record.
    int ParseInstructionRecursively(const program::Instruction* instruction);
    BlockOutcome ParseBlock(const program::Instruction& x);
    BlockOutcome ParseOperator(const program::Instruction& x, const program::BlockKind& kind);
    // Compiles a condition or operand; NONE (and nothing appended) when it gives no result record.
    int ParseReporter(const program::Instruction* reporter);
    int Append(ScratchDownloadCommand command);
    int16_t SlotOf(int position) const { return _scratchDownloadCommandList[static_cast<size_t>(position)].returnValueSaveIndex(); }
    ScratchDownloadCommand& At(int position) { return _scratchDownloadCommandList[static_cast<size_t>(position)]; }

    int16_t _instructionIndex = 0;
    int16_t _currentRefIndex = 0;
    std::vector<ScratchDownloadCommand> _scratchDownloadCommandList;
    std::vector<const program::Instruction*> _recordInstructions;  // parallel to the list
    std::vector<const program::Instruction*> _metInstructions;     // every block compiled, in order
    const program::Instruction* _source = nullptr;                 // the block being compiled
};

}  // namespace download
