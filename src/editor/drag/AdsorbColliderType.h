#pragma once
// Snap area kinds. Connectors (0-4) are bars that light as wide as the block that would attach;
// plugs (5-6) sit on the block that moves; slots (7-15) turn red when a value would go in.
namespace editor::drag {

enum class AdsorbColliderType {
    Previous = 0,
    Subsequent = 1,
    IfTrue = 2,
    IfFalse = 3,
    Loop = 4,
    Condition = 5,
    Diamond = 6,
    Operand1Acceptor = 7,
    Operand2Acceptor = 8,
    Operand3Acceptor = 9,
    Operand4Acceptor = 10,
    ConditionAcceptor = 11,
    OperandCondition1Acceptor = 12,
    OperandCondition2Acceptor = 13,
    OperandCondition3Acceptor = 14,
    OperandCondition4Acceptor = 15,
};

inline bool IsConnectorKind(AdsorbColliderType t) { return static_cast<int>(t) <= 4; }
inline bool IsPlugKind(AdsorbColliderType t) { return t == AdsorbColliderType::Condition || t == AdsorbColliderType::Diamond; }
// Kinds 0-6 light as a bar; 7-15 are tinted.
inline bool IsBarKind(AdsorbColliderType t) { return static_cast<int>(t) <= 6; }

}  // namespace editor::drag
