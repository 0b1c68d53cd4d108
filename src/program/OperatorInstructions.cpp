/*
 * Computes the arithmetic and comparison blocks, which share one run scheme and differ in their
 * formula, field names and log lines. A run gathers two operands, each from a linked instruction
 * or from the stored field, and the report that completes the pair triggers the static Calculate
 * and the base class's completion. Comparisons answer 1 or 0, so their results can feed a
 * condition or another operator like any other number. OperandFields gives other code access to
 * the two stored operands without knowing the class.
 */
#include "program/OperatorInstructions.h"

#include "shell/DebugUtil.h"

namespace program {

using shell::DebugUtil;

// Returns pointers into x itself, first operand first, so writing through them changes what the
// next run uses for an empty slot. They are valid only as long as x lives. The casts are
// unchecked: each ItemType must belong to exactly the class named in its case, or the pointers
// would address the wrong memory.
std::pair<float*, float*> OperandFields(Instruction& x) {
    switch (x.ItemType()) {
        case InstructionItemType::AdditionInstructionItem: {
            auto& i = static_cast<AdditionInstruction&>(x);
            return {&i.augend, &i.addend};
        }
        // Order matters from here on: for 7 - 2 the first pointer is the 7 and the second the 2.
        case InstructionItemType::SubtractionInstructionItem: {
            auto& i = static_cast<SubtractionInstruction&>(x);
            return {&i.minuend, &i.subtrahend};
        }
        case InstructionItemType::MultiplicationInstructionItem: {
            auto& i = static_cast<MultiplicationInstruction&>(x);
            return {&i.multiplicand, &i.multiplier};
        }
        // The dividend comes first, so swapping the pair would turn 6 / 3 into 3 / 6.
        case InstructionItemType::DivisionInstructionItem: {
            auto& i = static_cast<DivisionInstruction&>(x);
            return {&i.dividend, &i.divisor};
        }
        // For the comparisons the first pointer is the left side, so operandA 2 and operandB 5
        // read as 2 < 5.
        case InstructionItemType::CompareLessThanInstructionItem: {
            auto& i = static_cast<CompareLessThanInstruction&>(x);
            return {&i.operandA, &i.operandB};
        }
        case InstructionItemType::CompareEqualInstructionItem: {
            auto& i = static_cast<CompareEqualInstruction&>(x);
            return {&i.operandA, &i.operandB};
        }
        case InstructionItemType::CompareGreaterThanInstructionItem: {
            auto& i = static_cast<CompareGreaterThanInstruction&>(x);
            return {&i.operandA, &i.operandB};
        }
        // Any instruction that is not one of these seven operators gives two null pointers, so
        // callers must test before they dereference.
        default: return {nullptr, nullptr};
    }
}

// Shares the switch above instead of repeating it; the returned pointers are const again, so the
// caller cannot write through them.
std::pair<const float*, const float*> OperandFields(const Instruction& x) {
    // Only reads through the pointers it hands out.
    return OperandFields(const_cast<Instruction&>(x));
}

namespace {
// Used for log text only. The exact test against 1 works because the comparisons produce nothing
// but 1 and 0; it would print "false" for another positive number, although that counts as true in
// a program.
const char* TrueFalse(float r) { return r == 1.0f ? "true" : "false"; }
}  // namespace

// The sum is rounded to a 32-bit float, so 16777216 + 1 stays 16777216.
float AdditionInstruction::Calculate(float a, float b) { return a + b; }
// A negative difference counts as false when used as a condition: 3 - 5 gives -2.
float SubtractionInstruction::Calculate(float a, float b) { return a - b; }
float MultiplicationInstruction::Calculate(float a, float b) { return a * b; }
// A zero divisor, of either sign, gives 0 instead of infinity or NaN, so 6 / 0 is 0 and counts as
// false. A tiny divisor can still overflow to infinity, as in 1e38 / 0.01.
float DivisionInstruction::Calculate(float a, float b) { return b == 0.0f ? 0.0f : a / b; }
// Equal operands give 0 here and in the greater-than case.
float CompareLessThanInstruction::Calculate(float a, float b) { return a < b ? 1.0f : 0.0f; }
// Exact comparison without a tolerance: 0.5 against 0.50001 gives 0. A NaN operand gives 0 in all
// three comparisons, even against itself.
float CompareEqualInstruction::Calculate(float a, float b) { return a == b ? 1.0f : 0.0f; }
float CompareGreaterThanInstruction::Calculate(float a, float b) { return a > b ? 1.0f : 0.0f; }

// The shared part of the seven classes. OPLINE1/OPLINE2 log a reported operand (nothing for
// addition); RESULTLINE logs the result once both are in.
#define BB_OPERATOR_DEFINITIONS(Cls, First, Second, OPLINE1, OPLINE2, RESULTLINE)             \
    void Cls::ResetExecuteState() {                                                           \
        Instruction::ResetExecuteState();                                                     \
        _isOperand1Complete = false;                                                          \
        _isOperand2Complete = false;                                                          \
    }                                                                                         \
    void Cls::Execute(const OnExecuteCompleteDelegate& h) {                                   \
        DebugUtil::MyLog("[{0}]", INSTRUCTION_NAME);                                          \
        Instruction::Execute(h);                                                              \
        if (operand1Instruction)                                                              \
            operand1Instruction->Execute(Handler(&Cls::OnOperand1InstructionExecuteComplete)); \
        else                                                                                  \
            OnOperand1InstructionExecuteComplete(First);                                      \
        if (operand2Instruction)                                                              \
            operand2Instruction->Execute(Handler(&Cls::OnOperand2InstructionExecuteComplete)); \
        else                                                                                  \
            OnOperand2InstructionExecuteComplete(Second);                                     \
    }                                                                                         \
    void Cls::OnOperand1InstructionExecuteComplete(float v) {                                 \
        First = v;                                                                            \
        _isOperand1Complete = true;                                                           \
        OPLINE1;                                                                              \
        CalculateResult();                                                                    \
    }                                                                                         \
    void Cls::OnOperand2InstructionExecuteComplete(float v) {                                 \
        Second = v;                                                                           \
        _isOperand2Complete = true;                                                           \
        OPLINE2;                                                                              \
        CalculateResult();                                                                    \
    }                                                                                         \
    void Cls::CalculateResult() {                                                             \
        if (_isOperand1Complete && _isOperand2Complete) {                                     \
            result = Calculate(First, Second);                                                \
            isExecuteComplete = true;                                                         \
            RESULTLINE;                                                                       \
        }                                                                                     \
        if (isExecuteComplete) OnExecuteComplete();                                           \
    }

// Each expansion defines one class's run. Execute calls the base first, whose virtual reset clears
// both operand flags; done later, it would wipe a report already received. An empty slot reports
// its stored field at once, while a linked instruction is run and its result overwrites that
// field. CalculateResult is tried after each report and waits for both flags, so the operands may
// finish in either order. With augend 2 stored and a linked operand 2 that later yields 3, the
// first try does nothing and the second sets result to 5 and finishes.
BB_OPERATOR_DEFINITIONS(AdditionInstruction, augend, addend, (void)0, (void)0,
                        DebugUtil::MyLog("[{0}][{1} + {2} = {3}]", INSTRUCTION_NAME, augend, addend, result))
BB_OPERATOR_DEFINITIONS(SubtractionInstruction, minuend, subtrahend,
                        DebugUtil::MyLog("[minuend:{0}]", minuend), DebugUtil::MyLog("[subtrahend:{0}]", subtrahend),
                        DebugUtil::MyLog("[{0}-{1}={2}]", minuend, subtrahend, result))
BB_OPERATOR_DEFINITIONS(MultiplicationInstruction, multiplicand, multiplier,
                        DebugUtil::MyLog("[multiplicand:{0}]", multiplicand), DebugUtil::MyLog("[multiplier:{0}]", multiplier),
                        DebugUtil::MyLog("[{0} * {1} = {2}]", multiplicand, multiplier, result))
BB_OPERATOR_DEFINITIONS(DivisionInstruction, dividend, divisor,
                        DebugUtil::MyLog("[dividend:{0}]", dividend), DebugUtil::MyLog("[divisor:{0}]", divisor),
                        DebugUtil::MyLog("[{0} / {1} = {2}]", dividend, divisor, result))
BB_OPERATOR_DEFINITIONS(CompareLessThanInstruction, operandA, operandB,
                        DebugUtil::MyLog("[operandA:{0}]", operandA), DebugUtil::MyLog("[operandB:{0}]", operandB),
                        DebugUtil::MyLog("[{0} < {1} == {2}]", operandA, operandB, TrueFalse(result)))
BB_OPERATOR_DEFINITIONS(CompareEqualInstruction, operandA, operandB,
                        DebugUtil::MyLog("[operandA:{0}]", operandA), DebugUtil::MyLog("[operandB:{0}]", operandB),
                        DebugUtil::MyLog("[{0} == {1} == {2}]", operandA, operandB, TrueFalse(result)))
BB_OPERATOR_DEFINITIONS(CompareGreaterThanInstruction, operandA, operandB,
                        DebugUtil::MyLog("[operandA:{0}]", operandA), DebugUtil::MyLog("[operandB:{0}]", operandB),
                        DebugUtil::MyLog("[{0} > {1} == {2}]", operandA, operandB, TrueFalse(result)))

#undef BB_OPERATOR_DEFINITIONS

}  // namespace program
