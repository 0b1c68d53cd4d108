#pragma once
// The code enumerations of robot frames and the machine, file and application kinds.
// First and second codes are bytes; the other kinds are ints with fixed (sparse) values.
#include <cstdint>
#include <optional>
#include <string>

namespace protocol {

// First codes of frames sent to the robot.
enum class FirstMessageType : uint8_t { UDPConnect = 0, FileTransfer = 1, STM32Common = 17 };

enum class MessageTypeOfUDPConnect : uint8_t {
    HotspotRequest = 0,
    WIFIRequest = 1,
    ConnectRequest = 2,
    HeartbeatRequest = 4,
    CeridaWIFIRequest = 5,
    CeridaHeartbeatRequest = 7,
    SetFSVersion = 84,
};

enum class MessageTypeOfSTM32Common : uint8_t {
    GetSTM32VersionRequest = 6,
    FormatFlashRequest = 23,
    QueryFlashSizeRequest = 24,
};

enum class MessageTypeOfFileTransfer : uint8_t { QueryFilesExistRequest = 9 };

// First codes of frames received from the robot.
enum class ReceiveFirstMessageType : uint8_t { UDPConnect = 160, Scratch_Q_First = 161, STM32Response = 240 };

enum class ReceiveMessageTypeOfUDPConnect : uint8_t {
    HotspotResponse = 0,
    HeartbeatResponse = 4,
    CeridaWIFIResponse = 5,
    CeridaHeartbeatResponse = 6,
    QueryFilesExistResponse = 9,
    WIFIResponse = 255,
};

enum class ReceiveMessageTypeOfSTM32 : uint8_t {
    GetSTM32VersionResponse = 6,
    FormatFlashResponse = 13,
    QueryFlashSizeResponse = 14,
};

// The robot model, sent at offset 4 of every frame.
enum class MachineType : int {
    None = -1, Z = 0, W = 1, Q = 2, J = 3, V = 4, Y = 5, AV = 6, W0 = 8, W1 = 9, W9 = 10,
    Q1 = 11, Q0 = 12, Q2 = 13, Q3 = 14, Q4 = 15, Q5 = 16, Aerok = 17, Q6 = 18, Q7 = 19,
    W2 = 24, W3 = 25, W4 = 26, W5 = 27, W6 = 28, W7 = 29, W8 = 30,
    Y0 = 52, Y1 = 53, Y2 = 54, Y3 = 55, Y4 = 56, Y5 = 57, Y6 = 58, Y7 = 59, Y8 = 60,
    X2 = 107, W02V2 = 113, W0kr = 114,
};

// The kind of file handed to the host for transfer.
enum class FileType : int {
    None = -1,
    FileType_apk = 1,
    FileType_zip = 2,
    FileType_W0_FirmwareUpdate = 3,
    FileType_bin = 4,
    FileType_Q0_FirmwareUpdate = 5,
    FileType_Y0_FirmwareUpdate = 6,
    FileType_W1_FirmwareUpdate = 7,
    FileType_W2_FirmwareUpdate = 8,
    FileType_Q1_FirmwareUpdate = 9,
    FileType_Q2_FirmwareUpdate = 10,
    FileType_Y1_FirmwareUpdate = 11,
    FileType_Y2_FirmwareUpdate = 12,
    FileType_AudioStream = 13,
    FileType_ELF = 14,
    FileType_J0_FirmwareUpdate = 15,
    FileType_MP3 = 16,
    FileType_Cerida_FileUpdate = 17,
    FileType_SteeringEngine_FirmwareUpdate = 18,
    FileType_Soft_FirmwareUpdate = 19,
};

// The kind of application a transfer or scan belongs to. Values without a name here (0, 2 to 9,
// 11 to 13) are passed through unchanged where a caller supplies them.
enum class AppType : int {
    Program = 1,
    AppType_Programme = 1,
    AppType_W0_FirmwareUpdate = 10,
    AppType_Q0_FirmwareUpdate = 14,
    AppType_Y0_FirmwareUpdate = 15,
    AppType_W1_FirmwareUpdate = 16,
    AppType_W2_FirmwareUpdate = 17,
    AppType_Q1_FirmwareUpdate = 18,
    AppType_Q2_FirmwareUpdate = 19,
    AppType_Y1_FirmwareUpdate = 20,
    AppType_Y2_FirmwareUpdate = 21,
    AppType_Cerida_FirmwareUpdate = 22,
};

// Value names, or nothing for a value the enumeration does not name.
std::optional<std::string> NameOf(ReceiveFirstMessageType v);
std::optional<std::string> NameOf(ReceiveMessageTypeOfUDPConnect v);
std::optional<std::string> NameOf(ReceiveMessageTypeOfSTM32 v);
std::optional<std::string> NameOf(MachineType v);

}  // namespace protocol
