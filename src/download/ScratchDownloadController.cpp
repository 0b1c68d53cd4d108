/*
 * Compiles a linked tree of program blocks into a flat list of command records and joins their
 * bytes into a download, returned in memory or written to a file. A compile appends a header, a
 * name record, the records of the block chain and an end record. ParseInstructionRecursively walks
 * a chain and ParseBlock translates one block, calling back into the walk for nested conditions,
 * operands and bodies. Values pass between records through numbered slots, and control flow
 * becomes jumps to instruction indices that are filled in once the body has been compiled. The
 * list, the parallel list of source blocks and the counters are members, so the lookups by block
 * describe the latest compile.
 */
#include "download/ScratchDownloadController.h"

#include <algorithm>

#include "program/ActionInstructions.h"
#include "program/BlockKindCatalogue.h"
#include "program/ControlInstructions.h"
#include "program/OperatorInstructions.h"
#include "program/SafeFileName.h"
#include "program/SensorInstructions.h"
#include "resources/ResUtil.h"
#include "shell/DebugUtil.h"

namespace download {

using program::Instruction;
using program::InstructionItemType;
using shell::DebugUtil;
using Cmd = ScratchDownloadCommand;

namespace {
// The cast is unchecked: the caller must already have matched ItemType() to T, as the cases in
// ParseBlock do. A mismatched T is undefined behaviour. The result refers to the same object, so
// nothing is copied.
template <typename T>
const T& As(const Instruction& x) {
    return static_cast<const T&>(x);
}
}  // namespace

// Hands out the current index and moves on. Callers append one record for each index they take,
// which keeps the numbering free of gaps and lets jump targets such as j + 1 mean the very next
// record.
int16_t ScratchDownloadController::GetNextInstructionIndex() { return _instructionIndex++; }

// Hands out value slots in rotation, from 0 to VALUE_SLOT_COUNT - 1. The stored counter may rest
// at VALUE_SLOT_COUNT after a call; the next call folds it back to 0.
int16_t ScratchDownloadController::GetNextRefIndex() {
    if (_currentRefIndex >= VALUE_SLOT_COUNT || _currentRefIndex < 0) _currentRefIndex = static_cast<int16_t>(_currentRefIndex % VALUE_SLOT_COUNT);
    // The remainder of a negative number is negative or zero in C++, so a second step is needed.
    // With 10 slots, a counter of -3 stays -3 after the remainder and becomes 7 here.
    if (_currentRefIndex < 0) _currentRefIndex = static_cast<int16_t>(_currentRefIndex + VALUE_SLOT_COUNT);
    return _currentRefIndex++;
}

// Returns the position in the list, which is not the instruction index: the header takes no index,
// so the record with index n sits at position n + 1. Keep the position rather than a reference,
// because later appends can reallocate the vector.
int ScratchDownloadController::Append(ScratchDownloadCommand command) {
    _scratchDownloadCommandList.push_back(std::move(command));
    // Must grow in step with the command list, since the lookups pair the two by position. The
    // source is null for the header, name and end records.
    _recordInstructions.push_back(_source);
    return static_cast<int>(_scratchDownloadCommandList.size()) - 1;
}

// The returned reference points at the member list, so the next compile overwrites what the caller
// sees. The block pointers recorded along the way are not owned, and the program tree has to
// outlive any use of them.
const std::vector<ScratchDownloadCommand>& ScratchDownloadController::GetScratchDownloadCommandList(
    std::string_view programName, const Instruction* mainProgramInstruction) {
    // Instruction numbering restarts at 0 for each compile, because jump targets are counted from
    // the start of the program. The slot counter is left as it stands.
    _instructionIndex = 0;
    _scratchDownloadCommandList.clear();
    _recordInstructions.clear();
    _metInstructions.clear();
    _source = nullptr;
    Append(Cmd::CreateHeader());
    Append(Cmd::CreateProgramNameCommand(GetNextInstructionIndex(), programName));
    // The main block itself yields no record; compilation starts with the block after it. With a
    // null main block the list is just header, name and end.
    if (mainProgramInstruction) ParseInstructionRecursively(mainProgramInstruction->subsequentInstruction.get());
    // The end record carries the next free index without consuming it. With one action block the
    // name is 0, the action 1 and the end 2, so a jump past the last block lands on the end
    // record.
    Append(Cmd::CreateEnd(_instructionIndex));
    if (DebugUtil::IsEnabled())
        for (const auto& c : _scratchDownloadCommandList) DebugUtil::MyLog("{0}", c.ToString());
    return _scratchDownloadCommandList;
}

// Compiles afresh and concatenates the records in list order, without touching the disk. It
// replaces the stored command list just as SendDownload does.
std::vector<uint8_t> ScratchDownloadController::GetCompiledInstructionBytes(std::string_view programName,
                                                                            const Instruction* mainProgramInstruction) {
    const auto& list = GetScratchDownloadCommandList(programName, mainProgramInstruction);
    std::vector<uint8_t> bytes;
    bytes.reserve(list.size() * Cmd::COMMAND_BYTES_LENGTH);
    for (const auto& c : list) bytes.insert(bytes.end(), c.Bytes().begin(), c.Bytes().end());
    return bytes;
}

// Writes the compiled program under the local root directory. The file name also serves as the
// program name inside the name record, so renaming the file changes the bytes.
resources::FileResult ScratchDownloadController::SendDownload(const std::string& fileName,
                                                              const Instruction* mainProgramInstruction) {
    const std::string dir = resources::ResUtil::GetLocalRootDirectory();
    // An empty reason means the name is accepted. Checking before the compile means a refused name
    // leaves the previous command list in place, writes no file and raises no event.
    if (std::string why = program::SafeFileName::Check(fileName); !why.empty()) {
        DebugUtil::MyLogError("[Holm]Send download file refused: {0}", why);
        return resources::FileResult::Fail("cannot write the download file: " + why);
    }
    const auto& list = GetScratchDownloadCommandList(fileName, mainProgramInstruction);
    std::vector<uint8_t> bytes;
    bytes.reserve(list.size() * Cmd::COMMAND_BYTES_LENGTH);
    for (const auto& c : list) bytes.insert(bytes.end(), c.Bytes().begin(), c.Bytes().end());
    resources::FileResult r = resources::FileUtil::CreateFileBin(dir, fileName, bytes);
    DebugUtil::MyLog("[Holm]Send download file[{0}]", dir + "/" + fileName);
    if (DebugUtil::IsEnabled()) {
        DebugUtil::MyLog("[Holm][------ File Content ------]");
        for (const auto& c : list) DebugUtil::MyLog("[Holm][{0}]", Cmd::BytesText(c.Bytes()));
        DebugUtil::MyLog("[Holm][------ File Content ------]");
    }
    // Listeners get the full path, and only after a successful write, so they can expect the file
    // to exist.
    if (r.ok) onDownloadWritten.Invoke(dir + "/" + fileName);
    return r;
}

// Reads the 16-bit function number stored low byte first at offsets 8 and 9. Bytes 0x34 and 0x12
// give 0x1234.
uint16_t ScratchDownloadController::FunctionOf(const ScratchDownloadCommand& command) {
    const auto& b = command.Bytes();
    return static_cast<uint16_t>(b[8] | (b[9] << 8));
}

// Gives list positions in ascending order, not instruction indices. Records of a nested condition
// or operand belong to that nested block and are not listed for the enclosing one. A null argument
// gives an empty result, although the header, name and end records do have a null source.
std::vector<size_t> ScratchDownloadController::RecordsOf(const Instruction* instruction) const {
    std::vector<size_t> out;
    for (size_t i = 0; i < _recordInstructions.size(); ++i)
        if (instruction && _recordInstructions[i] == instruction) out.push_back(i);
    return out;
}

// Lists the blocks the last compile visited that left no record with a nonzero function number, in
// order of first visit. A reporter undone by ParseReporter shows up here, because its visit is
// kept while its records are dropped. Blocks after the point where a chain ended were not visited
// and so are not listed.
std::vector<const Instruction*> ScratchDownloadController::InstructionsWithoutActingRecord() const {
    std::vector<const Instruction*> out;
    for (const Instruction* x : _metInstructions) {
        bool acts = false;
        for (size_t i = 0; i < _recordInstructions.size() && !acts; ++i)
            acts = _recordInstructions[i] == x && FunctionOf(_scratchDownloadCommandList[i]) != 0;
        if (!acts && std::find(out.begin(), out.end(), x) == out.end()) out.push_back(x);
    }
    return out;
}

std::string ScratchDownloadController::GetDownloadBinFileSavePathForVirtualBrain() {
    DebugUtil::MyLog("下载虚拟大脑路径：{0}", resources::ResUtil::GetLocalRootDirectory());
    return "";
}

// Compiles a whole chain and returns the list position of the record that stands for its value, or
// NONE. The first block that does not pass on settles the result; later blocks are still compiled
// but cannot change it. An incomplete if followed by a move gives the move's position, while an
// incomplete if-else followed by a move gives NONE even though the move is appended.
int ScratchDownloadController::ParseInstructionRecursively(const Instruction* instruction) {
    int result = NONE;
    bool decided = false;
    while (instruction) {
        BlockOutcome o = ParseBlock(*instruction);
        if (!decided && !o.passOn) {
            result = o.result;
            decided = true;
        }
        instruction = o.next;
    }
    return result;
}

// Compiles a chain whose value the caller needs as a condition or operand. The result is a list
// position, which callers turn into a slot number with SlotOf.
int ScratchDownloadController::ParseReporter(const Instruction* reporter) {
    // Taken before anything is appended. The list size and both counters must be restored
    // together: a stale instruction index would leave a gap, and every later jump target would
    // miss its record.
    const Mark mark{_scratchDownloadCommandList.size(), _instructionIndex, _currentRefIndex};
    const int r = ParseInstructionRecursively(reporter);
    if (r != NONE) return r;
    // Nothing would write a slot for it: undo what it appended and treat it as absent.
    _scratchDownloadCommandList.resize(mark.listSize);
    _recordInstructions.resize(mark.listSize);
    _instructionIndex = mark.instructionIndex;
    _currentRefIndex = mark.refIndex;
    return NONE;
}

// Operators and comparisons are reporters only: the chain after one is not compiled.
ScratchDownloadController::BlockOutcome ScratchDownloadController::ParseOperator(const Instruction& x, const program::BlockKind& kind) {
    // The operator code is the catalogue's operator character.
    const int code = static_cast<unsigned char>(kind.calculation);
    // These are pointers to the numbers typed into the block, used when an operand has no nested
    // reporter or when that reporter yields NONE.
    const auto [typed1, typed2] = program::OperandFields(x);
    uint8_t type1 = 0, type2 = 0;
    float value1 = *typed1, value2 = *typed2;
    if (x.operand1Instruction) {
        if (kind.type == InstructionItemType::CompareEqualInstructionItem) DebugUtil::MyLog("不是空");
        const int r1 = ParseReporter(x.operand1Instruction.get());
        if (r1 != NONE) {
            // Type 1 marks the value as a slot number and type 0 as a literal. For 2 + sensor,
            // operand one is type 0 with value 2, and operand two is type 1 with the sensor's
            // slot.
            type1 = 1;
            value1 = SlotOf(r1);
        }
    }
    if (x.operand2Instruction) {
        const int r2 = ParseReporter(x.operand2Instruction.get());
        if (r2 != NONE) {
            type2 = 1;
            value2 = SlotOf(r2);
        }
    }
    // The index is taken after both operands are compiled, so the records that fill their slots
    // come first in the program. If the sensor of 2 + sensor has index 1, the calculation has
    // index 2 and writes to a slot of its own.
    const int16_t i = GetNextInstructionIndex();
    const int16_t s = GetNextRefIndex();
    return {Append(Cmd::GetCalculationCommand(i, code, type1, value1, type2, value2, s)), nullptr};
}

// Translates one block and says which block follows. The outcome holds the list position of the
// record standing for the block, the next block or null to end the chain, and a flag that lets a
// later block supply the chain's result.
ScratchDownloadController::BlockOutcome ScratchDownloadController::ParseBlock(const Instruction& x) {
    // Records appended while this block compiles are its own; nested blocks set and restore theirs.
    struct SourceScope {
        // A reference to the member, so that the destructor writes back to _source itself rather
        // than to a copy.
        const Instruction*& slot;
        const Instruction* saved;
        // Runs on every return path, after the return expression has been evaluated. Appends made
        // inside a return statement are therefore still credited to this block.
        ~SourceScope() { slot = saved; }
    } scope{_source, _source};
    _source = &x;
    // Recorded before any early return, so that blocks which compile to nothing can still be found
    // by InstructionsWithoutActingRecord.
    _metInstructions.push_back(&x);
    const Instruction* next = x.subsequentInstruction.get();
    const InstructionItemType type = x.ItemType();
    const program::BlockKind* kind = program::BlockKindCatalogue::Find(type);
    // A type absent from the catalogue ends the chain, so the blocks after it are not compiled.
    if (!kind) return {NONE, nullptr};
    if (kind->family == program::BlockFamily::Operator) return ParseOperator(x, *kind);
    switch (type) {
        // ---- A: action blocks ----
        case InstructionItemType::MoveInstructionItem: {
            // The action cases share one pattern: take an index, append one record built from the
            // block's settings, and go on with the next block. They reserve no value slot.
            const auto& b = As<program::MovementInstuction>(x);
            return {Append(Cmd::GetMovementCommand(GetNextInstructionIndex(), b.direction, b.speed)), next};
        }
        case InstructionItemType::RotateInstructionItem: {
            const auto& b = As<program::RotateInstruction>(x);
            return {Append(Cmd::GetRotateCommand(GetNextInstructionIndex(), b.direction, b.speed)), next};
        }
        case InstructionItemType::RotateAndDelayInstructionItem: {
            const auto& b = As<program::RotateAndDelayInstruction>(x);
            return {Append(Cmd::GetRotateAndDelayCommand(GetNextInstructionIndex(), b.direction, b.speed, b.time)), next};
        }
        case InstructionItemType::StopMovementInstructionItem:
            return {Append(Cmd::GetStopMovementCommand(GetNextInstructionIndex())), next};
        case InstructionItemType::NeckVerticalMoveInstructionItem:
            return {Append(Cmd::GetNeckVerticalCommand(GetNextInstructionIndex(), As<program::NeckVerticalInstruction>(x).angle)), next};
        case InstructionItemType::NeckHorizontalInstructionItem:
            return {Append(Cmd::GetNeckHorizontalCommand(GetNextInstructionIndex(), As<program::NeckHorizontalInstruction>(x).angle)), next};
        case InstructionItemType::AspirationStartInstructionItem:
            return {Append(Cmd::GetAspirationStartCommand(GetNextInstructionIndex(), As<program::AspirationStartInstruction>(x).power)), next};
        case InstructionItemType::AspirationStopInstructionItem:
            return {Append(Cmd::GetAspirationStopCommand(GetNextInstructionIndex())), next};
        case InstructionItemType::Q012SpeakerInstructionItem:
            return {Append(Cmd::GetSpeakerCommand(GetNextInstructionIndex(), As<program::Q012SpeakerInstruction>(x).fileName)), next};
        case InstructionItemType::SpeakerAnimalInstructionItem:
            return {Append(Cmd::GetSpeakerAnimalCommand(GetNextInstructionIndex(), As<program::SpeakerAnimalInstruction>(x).voiceType)), next};
        case InstructionItemType::SpeakerInstrumentInstructionItem:
            return {Append(Cmd::GetSpeakerInstrumentCommand(GetNextInstructionIndex(), As<program::SpeakerInstrumentInstruction>(x).voiceType)),
                    next};
        case InstructionItemType::SpeakerIntroductionInstructionItem:
            return {Append(Cmd::GetSpeakerIntroductionCommand(GetNextInstructionIndex(),
                                                              As<program::SpeakerIntroductionInstruction>(x).voiceType)),
                    next};
        case InstructionItemType::StopPlayInstructionItem:
            return {Append(Cmd::GetStopPlayCommand(GetNextInstructionIndex())), next};
        case InstructionItemType::SetEyeLedInstructionItem:
            return {Append(Cmd::GetEyeLedCommand(GetNextInstructionIndex(), As<program::SetEyeLEDInstruction>(x).led_color)), next};
        case InstructionItemType::SetNeckLedInstructionItem: {
            const auto& b = As<program::SetNeckLEDInstruction>(x);
            return {Append(Cmd::GetNeckLedCommand(GetNextInstructionIndex(), b.led_color, b.led_type)), next};
        }
        case InstructionItemType::SetBottomLedInstructionItem: {
            const auto& b = As<program::SetBottomLEDInstruction>(x);
            return {Append(Cmd::GetBottomLedCommand(GetNextInstructionIndex(), b.led_color, b.led_type)), next};
        }
        case InstructionItemType::SetWheelLedInstructionItem: {
            const auto& b = As<program::SetWheelLEDInstruction>(x);
            return {Append(Cmd::GetWheelLedCommand(GetNextInstructionIndex(), b.led_color, b.led_type)), next};
        }
        case InstructionItemType::WaitTimeInstruction:
            return {Append(Cmd::GetWaitTimeCommand(GetNextInstructionIndex(), As<program::WaitTimeInstruction>(x).waitTime)), next};

        // ---- B: sensor blocks (record index first, then the slot) ----
        case InstructionItemType::Q012ObstaclesInstructionItem: {
            // A sensor record names the slot that receives its reading, and the returned position
            // lets an enclosing condition or operand find that slot. Unlike an operator, a sensor
            // does not end the chain, so it can also stand as a statement of its own.
            const int16_t i = GetNextInstructionIndex();
            return {Append(Cmd::GetObstaclesQ012Command(i, GetNextRefIndex())), next};
        }
        case InstructionItemType::ObstackesInstructionItem: {
            const int16_t i = GetNextInstructionIndex();
            return {Append(Cmd::GetObstaclesQ3456Command(i, As<program::ObstaclesInstruction>(x).direction, GetNextRefIndex())), next};
        }
        case InstructionItemType::Q012ObstaclesDistanceInstructionItem: {
            const int16_t i = GetNextInstructionIndex();
            return {Append(Cmd::GetObstaclesDistanceQ012Command(i, GetNextRefIndex())), next};
        }
        case InstructionItemType::ObstaclesDistanceInstructionItem: {
            const int16_t i = GetNextInstructionIndex();
            return {Append(Cmd::GetObstaclesDistanceQ3456Command(i, As<program::ObstaclesDistanceInstruction>(x).direction, GetNextRefIndex())),
                    next};
        }
        case InstructionItemType::ColliderInstructionItem: {
            const int16_t i = GetNextInstructionIndex();
            return {Append(Cmd::GetColliderCommand(i, As<program::ColliderInstruction>(x).direction, GetNextRefIndex())), next};
        }
        case InstructionItemType::GreyInstructionItem: {
            const int16_t i = GetNextInstructionIndex();
            return {Append(Cmd::GetGreyCommand(i, As<program::GreyInstruction>(x).index, GetNextRefIndex())), next};
        }
        case InstructionItemType::CompassCheckInstructionItem: {
            const int16_t i = GetNextInstructionIndex();
            return {Append(Cmd::GetCompassCheckCommand(i, GetNextRefIndex())), next};
        }
        case InstructionItemType::CompassAngleInstructionItem: {
            const int16_t i = GetNextInstructionIndex();
            return {Append(Cmd::GetCompassAngleCommand(i, GetNextRefIndex())), next};
        }
        case InstructionItemType::GyroInstructionItem: {
            const int16_t i = GetNextInstructionIndex();
            return {Append(Cmd::GetGyroCommand(i, As<program::GyroInstruction>(x).direction, GetNextRefIndex())), next};
        }
        case InstructionItemType::DanglingInstructionItem: {
            const int16_t i = GetNextInstructionIndex();
            return {Append(Cmd::GetDanglingQ3456Command(i, As<program::DanlingInstruction>(x).direction, GetNextRefIndex())), next};
        }
        case InstructionItemType::Q12DanglingInstructinItem: {
            const int16_t i = GetNextInstructionIndex();
            return {Append(Cmd::GetDanglingQ12Command(i, As<program::Q12DanlingInstruction>(x).direction, GetNextRefIndex())), next};
        }
        case InstructionItemType::MicrophoneInstructionItem: {
            const int16_t i = GetNextInstructionIndex();
            return {Append(Cmd::GetMicrophoneCommand(i, As<program::MicrophoneInstruction>(x).time, GetNextRefIndex())), next};
        }
        case InstructionItemType::ClockResetInstructionItem: {
            // Takes a slot just like the readings do, so its record can also be used where a
            // condition or operand is expected.
            const int16_t i = GetNextInstructionIndex();
            return {Append(Cmd::GetClockResetCommand(i, GetNextRefIndex())), next};
        }
        case InstructionItemType::SystemTimeInstructionItem: {
            const int16_t i = GetNextInstructionIndex();
            return {Append(Cmd::GetSystemTimeCommand(i, GetNextRefIndex())), next};
        }
        case InstructionItemType::Q0FeelTouchInstructionItem: {
            const int16_t i = GetNextInstructionIndex();
            return {Append(Cmd::GetFeelTouchQ0Command(i, As<program::Q0FeelTouchInstruction>(x).direction, GetNextRefIndex())), next};
        }
        case InstructionItemType::FeelTouchInstructionItem: {
            const int16_t i = GetNextInstructionIndex();
            return {Append(Cmd::GetFeelTouchQ3456Command(i, GetNextRefIndex())), next};
        }
        case InstructionItemType::TakePhotoInstructionItem: {
            const int16_t i = GetNextInstructionIndex();
            return {Append(Cmd::GetTakePhotoCommand(i, GetNextRefIndex())), next};
        }

        // ---- C: show ----
        case InstructionItemType::ShowInstructionItem: {
            const auto& b = As<program::ShowInstruction>(x);
            // A nested reporter is shown by slot. If there is none, or it yields NONE and is
            // undone, the block's own context is shown instead. The show index is taken after the
            // reporter, so the value is produced first.
            const int r = b.operand1Instruction ? ParseReporter(b.operand1Instruction.get()) : NONE;
            if (r != NONE) return {Append(Cmd::GetShowRefValue(GetNextInstructionIndex(), SlotOf(r))), next};
            return {Append(Cmd::GetShowCommand(GetNextInstructionIndex(), b.context)), next};
        }

        // ---- E: if ----
        case InstructionItemType::IfInstructionItem: {
            // An incomplete if appends nothing and passes on, so the next block can still decide
            // the chain's result.
            if (!x.ifConditionInstruction || !x.ifTrueInstruction) return {NONE, next, true};
            const int c = ParseReporter(x.ifConditionInstruction.get());
            if (c == NONE) return {NONE, next, true};
            const int16_t j = GetNextInstructionIndex();
            // Parameter 2 is the target when the condition holds and parameter 3 the target when
            // it does not. Both are placeholders here, as the length of the body is not known yet.
            const int jump = Append(Cmd::GetJumpToCommand(j, SlotOf(c), 0, 0));
            // Uses the plain walk rather than ParseReporter, because the body's records must stay
            // even when its result is NONE.
            ParseInstructionRecursively(x.ifTrueInstruction.get());
            // Read without consuming: this is the index of whichever record comes next, possibly
            // the end record. With the condition at 1 and the jump at 2, a one-record body sits at
            // 3 and the targets become 3 and 4.
            const int16_t after = _instructionIndex;
            At(jump).SetParameter2(0, static_cast<float>(j + 1));
            At(jump).SetParameter3(0, static_cast<float>(after));
            return {c, next};
        }

        // ---- F: if-else ----
        case InstructionItemType::IfElseInstructionItem: {
            // Unlike the plain if, an incomplete if-else does not pass on, so it can settle the
            // chain's result as NONE while the blocks after it are still compiled.
            if (!x.ifConditionInstruction || !x.ifTrueInstruction || !x.ifFalseInstruction) return {NONE, next};
            const int c = ParseReporter(x.ifConditionInstruction.get());
            if (c == NONE) return {NONE, next};
            const int16_t j = GetNextInstructionIndex();
            const int jump = Append(Cmd::GetJumpToCommand(j, SlotOf(c), 0, 0));
            ParseInstructionRecursively(x.ifTrueInstruction.get());
            // Closes the true branch with a step over the false one; without it both branches
            // would run. With the jump at 2 and one record per branch, the true branch is 3, this
            // step 4 and the false branch 5, so the targets are 3 and 5 and the step goes to 6.
            const int16_t k = GetNextInstructionIndex();
            const int step = Append(Cmd::GetStepToCommand(k, 0));
            ParseInstructionRecursively(x.ifFalseInstruction.get());
            const int16_t after = _instructionIndex;
            At(jump).SetParameter2(0, static_cast<float>(j + 1));
            At(jump).SetParameter3(0, static_cast<float>(k + 1));
            At(step).SetParameter1(0, static_cast<float>(after));
            return {c, next};
        }

        // ---- G: wait until ----
        case InstructionItemType::WaitUntilInstruction: {
            // Needs a following block as well as a condition; otherwise nothing is appended and
            // the chain ends.
            if (!x.ifConditionInstruction || !next) return {NONE, nullptr};
            // Marks where the condition's own records begin. Stepping back here, rather than to
            // the jump, makes each round evaluate the condition again instead of testing an old
            // slot value.
            const int16_t e = _instructionIndex;
            const int c = ParseReporter(x.ifConditionInstruction.get());
            if (c == NONE) return {NONE, nullptr};
            const int16_t j = GetNextInstructionIndex();
            const int jump = Append(Cmd::GetJumpToCommand(j, SlotOf(c), 0, 0));
            const int16_t k = GetNextInstructionIndex();
            Append(Cmd::GetStepToCommand(k, e));
            // The true target skips the step and the false target is the step itself. With a
            // one-record condition at 4, the jump is 5 and the step 6: true goes to 7, false goes
            // to 6 and from there back to 4.
            At(jump).SetParameter2(0, static_cast<float>(k + 1));
            At(jump).SetParameter3(0, static_cast<float>(k));
            return {c, next};
        }

        // ---- H: forever ----
        case InstructionItemType::RepeatInstructionItem: {
            if (!x.loopInstruction) return {NONE, nullptr};
            const int16_t e = _instructionIndex;
            const int body = ParseInstructionRecursively(x.loopInstruction.get());
            const int16_t k = GetNextInstructionIndex();
            // Steps back to the first record of the body unconditionally. A body at 3 and 4 gets a
            // step at 5 that returns to 3.
            Append(Cmd::GetStepToCommand(k, e));
            // The chain ends here because control does not fall through the step. The loop's
            // result is that of its body.
            return {body, nullptr};
        }

        // ---- I: repeat times ----
        case InstructionItemType::RepeatTimesInstructionItem: {
            const int times = As<program::RepeatTimesInstruction>(x).times;
            // A count below 1 or a missing body appends nothing and also ends the chain, so the
            // blocks after it are not compiled.
            if (times < 1 || !x.loopInstruction) return {NONE, nullptr};
            // Slot a holds the round counter and slot b the outcome of the comparison. Both are
            // reserved before the body, so a nested loop draws its own slots after them.
            const int16_t a = GetNextRefIndex();
            const int16_t b = GetNextRefIndex();
            const int16_t i1 = GetNextInstructionIndex();
            // Sets the counter by storing 0 + 0 in slot a. This lies outside the loop, and its
            // position is returned as the block's result, so the result slot is the counter.
            const int first = Append(Cmd::GetCalculationCommand(i1, Cmd::CALC_ADD, 0, 0, 0, 0, a));
            const int16_t i2 = GetNextInstructionIndex();
            // Stores whether a is less than times in b. With times 3 the body runs for a = 0, 1
            // and 2, and the test fails at 3.
            Append(Cmd::GetCalculationCommand(i2, Cmd::CALC_LESS, 1, a, 0, static_cast<float>(times), b));
            const int16_t j = GetNextInstructionIndex();
            const int jump = Append(Cmd::GetJumpToCommand(j, b, 0, 0));
            ParseInstructionRecursively(x.loopInstruction.get());
            const int16_t i3 = GetNextInstructionIndex();
            // Adds 1 to slot a in place, after the body and before the step back.
            Append(Cmd::GetCalculationCommand(i3, Cmd::CALC_ADD, 1, a, 0, 1, a));
            const int16_t k = GetNextInstructionIndex();
            // Returns to the comparison at i2; going back to i1 would reset the counter and the
            // loop would not finish. With i1 at 5 and a one-record body, the comparison is 6, the
            // jump 7, the body 8, the increment 9 and this step 10, so the exit is 11.
            Append(Cmd::GetStepToCommand(k, i2));
            At(jump).SetParameter2(0, static_cast<float>(j + 1));
            At(jump).SetParameter3(0, static_cast<float>(k + 1));
            return {first, next};
        }

        // ---- J: repeat until ----
        case InstructionItemType::RepeatUntilInstructionItem: {
            if (!x.ifConditionInstruction) return {NONE, nullptr};
            // The step back aims here, at the start of the condition's records, so the condition
            // is evaluated afresh before each round.
            const int16_t e = _instructionIndex;
            const int c = ParseReporter(x.ifConditionInstruction.get());
            if (c == NONE) return {NONE, nullptr};
            const int16_t j = GetNextInstructionIndex();
            const int jump = Append(Cmd::GetJumpToCommand(j, SlotOf(c), 0, 0));
            int exitIndex = j + 1;
            if (x.loopInstruction) {
                ParseInstructionRecursively(x.loopInstruction.get());
                const int16_t k = GetNextInstructionIndex();
                Append(Cmd::GetStepToCommand(k, e));
                exitIndex = k + 1;
            }
            // The sense is reversed compared with the if: a true condition leaves the loop and a
            // false one enters the body. With the condition at 3, the jump at 4, a one-record body
            // at 5 and the step at 6, true goes to 7 and false to 5.
            At(jump).SetParameter2(0, static_cast<float>(exitIndex));
            At(jump).SetParameter3(0, static_cast<float>(j + 1));
            return {c, next};
        }

        // ---- K: anything else ends the chain ----
        default:
            // Reached by types the catalogue knows but no case above handles. The block has
            // already been noted as visited, so InstructionsWithoutActingRecord reports it.
            return {NONE, nullptr};
    }
}

}  // namespace download
