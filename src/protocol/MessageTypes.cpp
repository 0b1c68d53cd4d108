/*
 * Turns received code bytes and machine models into the names of their enumerators. Each overload
 * switches over one enumeration and returns the text, or nothing when the value matches no
 * enumerator. The argument's type alone picks the overload, and no state is shared between them.
 */
#include "protocol/MessageTypes.h"

namespace protocol {

std::optional<std::string> NameOf(ReceiveFirstMessageType v) {
    switch (v) {
        case ReceiveFirstMessageType::UDPConnect: return "UDPConnect";
        case ReceiveFirstMessageType::Scratch_Q_First: return "Scratch_Q_First";
        case ReceiveFirstMessageType::STM32Response: return "STM32Response";
    }
    // A byte cast to the enum can hold a value without an enumerator, for example 162, so control
    // can get past the switch.
    return std::nullopt;
}

std::optional<std::string> NameOf(ReceiveMessageTypeOfUDPConnect v) {
    switch (v) {
        case ReceiveMessageTypeOfUDPConnect::HotspotResponse: return "HotspotResponse";
        case ReceiveMessageTypeOfUDPConnect::HeartbeatResponse: return "HeartbeatResponse";
        case ReceiveMessageTypeOfUDPConnect::CeridaWIFIResponse: return "CeridaWIFIResponse";
        case ReceiveMessageTypeOfUDPConnect::CeridaHeartbeatResponse: return "CeridaHeartbeatResponse";
        case ReceiveMessageTypeOfUDPConnect::QueryFilesExistResponse: return "QueryFilesExistResponse";
        case ReceiveMessageTypeOfUDPConnect::WIFIResponse: return "WIFIResponse";
    }
    return std::nullopt;
}

std::optional<std::string> NameOf(ReceiveMessageTypeOfSTM32 v) {
    switch (v) {
        case ReceiveMessageTypeOfSTM32::GetSTM32VersionResponse: return "GetSTM32VersionResponse";
        // Reply codes need not equal request codes: this one is 13, while FormatFlashRequest is
        // 23.
        case ReceiveMessageTypeOfSTM32::FormatFlashResponse: return "FormatFlashResponse";
        case ReceiveMessageTypeOfSTM32::QueryFlashSizeResponse: return "QueryFlashSizeResponse";
    }
    return std::nullopt;
}

std::optional<std::string> NameOf(MachineType v) {
    switch (v) {
// #n makes the text from the enumerator's own token, so a model added to MachineType needs an
// entry below or it yields nothing.
#define BB_MT(n) \
    case MachineType::n: return #n;
        BB_MT(None) BB_MT(Z) BB_MT(W) BB_MT(Q) BB_MT(J) BB_MT(V) BB_MT(Y) BB_MT(AV) BB_MT(W0) BB_MT(W1)
        BB_MT(W9) BB_MT(Q1) BB_MT(Q0) BB_MT(Q2) BB_MT(Q3) BB_MT(Q4) BB_MT(Q5) BB_MT(Aerok) BB_MT(Q6)
        BB_MT(Q7) BB_MT(W2) BB_MT(W3) BB_MT(W4) BB_MT(W5) BB_MT(W6) BB_MT(W7) BB_MT(W8) BB_MT(Y0)
        BB_MT(Y1) BB_MT(Y2) BB_MT(Y3) BB_MT(Y4) BB_MT(Y5) BB_MT(Y6) BB_MT(Y7) BB_MT(Y8) BB_MT(X2)
        BB_MT(W02V2) BB_MT(W0kr)
#undef BB_MT
    }
    // Reached for gaps in the numbering such as 7; None (-1) has a case and gives "None".
    return std::nullopt;
}

}  // namespace protocol
