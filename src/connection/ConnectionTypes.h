#pragma once
// Port numbers of the robot protocol and the controller kinds.
namespace connection {

// The standard ports; the ports in use are settings (protocol::NetSettings).
enum class SocketPortType : int {
    SocketPortType7777 = 7777,    // robot listens for discovery broadcasts
    SocketPortType9999 = 9999,    // phone listens for discovery replies; robot's UDP data port
    SocketPortType8890 = 8890,    // a second UDP data port
    SocketPortType10086 = 10086,  // robot's TCP port
};

enum class BrainType : int { None = 0, Cerida = 1, Cerebo = 2 };

}  // namespace connection
