#pragma once
// Operators and comparisons: reporters that compute a number from two operands. Each operand is
// the typed value in its field or the result of the reporter plugged into its slot
// (operand1Instruction / operand2Instruction); both are started at once and the instruction
// completes when both have reported. A reported value replaces the field's value. All
// arithmetic is 32-bit float; division by 0 gives 0; comparisons give 1 or 0 (exact equality).
#include <utility>

#include "program/Instruction.h"

namespace program {

// Declares one operator class: kind code and the names of its two operand fields.
#define BB_OPERATOR_INSTRUCTION(Cls, Type, First, Second)                                  \
    class Cls final : public Instruction {                                                 \
    public:                                                                                \
        static constexpr const char* INSTRUCTION_NAME = InstructionNameOf(InstructionItemType::Type); \
        float First = 0;                                                                   \
        float Second = 0;                                                                  \
        InstructionItemType ItemType() const override { return InstructionItemType::Type; } \
        const char* ClassName() const override { return #Cls; }                            \
        void ResetExecuteState() override;                                                 \
        void Execute(const OnExecuteCompleteDelegate& onExecuteCompleteHandler = {}) override; \
        void OnOperand1InstructionExecuteComplete(float operand1Result);                   \
        void OnOperand2InstructionExecuteComplete(float operand2Result);                   \
        bool IsOperand1Complete() const { return _isOperand1Complete; }                    \
        bool IsOperand2Complete() const { return _isOperand2Complete; }                    \
        /* The operation itself: operand 1 (op) operand 2. */                              \
        static float Calculate(float operand1, float operand2);                            \
                                                                                           \
    private:                                                                               \
        void CalculateResult();                                                            \
        bool _isOperand1Complete = false;                                                  \
        bool _isOperand2Complete = false;                                                  \
    };

BB_OPERATOR_INSTRUCTION(AdditionInstruction, AdditionInstructionItem, augend, addend)
BB_OPERATOR_INSTRUCTION(SubtractionInstruction, SubtractionInstructionItem, minuend, subtrahend)
BB_OPERATOR_INSTRUCTION(MultiplicationInstruction, MultiplicationInstructionItem, multiplicand, multiplier)
BB_OPERATOR_INSTRUCTION(DivisionInstruction, DivisionInstructionItem, dividend, divisor)
BB_OPERATOR_INSTRUCTION(CompareLessThanInstruction, CompareLessThanInstructionItem, operandA, operandB)
BB_OPERATOR_INSTRUCTION(CompareEqualInstruction, CompareEqualInstructionItem, operandA, operandB)
BB_OPERATOR_INSTRUCTION(CompareGreaterThanInstruction, CompareGreaterThanInstructionItem, operandA, operandB)

#undef BB_OPERATOR_INSTRUCTION

// The two typed operand fields of an operator or comparison, in operand order (augend and
// addend, ..., operandA and operandB); both none for any other instruction.
std::pair<float*, float*> OperandFields(Instruction& instruction);
std::pair<const float*, const float*> OperandFields(const Instruction& instruction);

}  // namespace program
