// links: botblocks_hostactivity
// The host's side of the file transfer reads whatever the robot answers: any reply bytes must end
// the transfer with one of the documented result codes and progress between 0 and 1, without a
// crash or a wait past the robot closing. The "robot" is a thread on 127.0.0.1 (ephemeral port)
// that sends the input and closes.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/FileTransferSender.h"
#include "platform/host/Net.h"

using namespace hostactivity;

namespace {

Socket g_listener;
uint16_t g_port = 0;
std::string g_file;

void RemoveFile() { std::filesystem::remove(g_file); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    auto l = Socket::ListenTcp(*ParseIPv4("127.0.0.1"), 0, nullptr);
    if (!l) __builtin_trap();
    g_listener = std::move(*l);
    g_port = g_listener.LocalPort();
    g_file = (std::filesystem::temp_directory_path() / ("bb_fuzz_sender_" + std::to_string(::getpid()) + ".bin")).string();
    std::ofstream(g_file, std::ios::binary) << std::string(40, 'x');
    std::atexit(RemoveFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> reply(data, data + size);
    std::thread robot([&] {
        if (g_listener.WaitReadable(5000) != 1) return;
        auto s = g_listener.Accept(nullptr);
        if (!s) return;
        if (!reply.empty()) s->SendAll(reply.data(), reply.size(), 2000);
        ::shutdown(s->fd(), SHUT_WR);
        // Read what the host sends until it closes, so our bytes are not lost to a reset.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            int r = s->WaitReadable(100);
            if (r < 0) break;
            if (r == 0) continue;
            auto got = s->Receive();
            if (!got || got->empty()) break;
        }
    });

    SenderOptions opt;
    opt.robot = Endpoint{*ParseIPv4("127.0.0.1"), g_port};
    opt.ioTimeoutMs = 3000;
    opt.chunkSize = 16;
    FileTransferSender tx;
    std::string why;
    auto start = std::chrono::steady_clock::now();
    auto r = tx.Send({g_file, "f.bin", 1, 2}, opt,
                     [](double p) {
                         if (!std::isfinite(p) || p < 0 || p > 1) __builtin_trap();
                     },
                     &why);
    robot.join();
    int code = int(r);
    if (code < 1 || code > 8 || r == TransferResult::Paused || r == TransferResult::FileMissing) __builtin_trap();
    if (r != TransferResult::Success && why.empty()) __builtin_trap();
    // The robot closed after its bytes: the host must not sit out its answer time-out.
    if (r != TransferResult::TimedOut && std::chrono::steady_clock::now() - start > std::chrono::seconds(8)) __builtin_trap();
    return 0;
}
