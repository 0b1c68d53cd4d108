// links: botblocks_hostactivity
// The robot's side of the file transfer reads whatever a peer sends: any bytes on a connection
// must be answered with well-formed messages or end the connection, without a crash, and the
// acceptor must only ever see a whole file whose size and CRC-32 match its offer. The offer
// decoder must take any payload, and an offer that decodes must encode to the same payload.
// Sends only to a receiver on 127.0.0.1 with an ephemeral port.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sys/socket.h>

#include "platform/host/Crc32.h"
#include "platform/host/FileTransferProtocol.h"
#include "platform/host/FileTransferReceiver.h"
#include "platform/host/Net.h"

using namespace hostactivity;

namespace {

std::unique_ptr<FileTransferReceiver> g_rx;
std::mutex g_mutex;
std::vector<ft::Offer> g_offers;  // offers of this input, from the sender's side

bool KnownReply(uint8_t t) {
    return t == uint8_t(ft::Type::Accept) || t == uint8_t(ft::Type::Refuse) || t == uint8_t(ft::Type::ChunkOk) ||
           t == uint8_t(ft::Type::ChunkBad) || t == uint8_t(ft::Type::Result);
}

// Replies must be whole, known messages with the payload their type has. A connection reset
// (the receiver closed with our bytes unread) may lose the tail.
void CheckReplies(const std::vector<uint8_t>& in, bool reset) {
    size_t pos = 0;
    while (pos < in.size()) {
        if (in.size() - pos < 5) {
            if (reset) return;
            __builtin_trap();
        }
        uint8_t type = in[pos];
        uint32_t len = (uint32_t(in[pos + 1]) << 24) | (uint32_t(in[pos + 2]) << 16) | (uint32_t(in[pos + 3]) << 8) |
                       in[pos + 4];
        if (!KnownReply(type)) __builtin_trap();
        if (in.size() - pos - 5 < len) {
            if (reset) return;
            __builtin_trap();
        }
        bool offsetReply = type == uint8_t(ft::Type::Accept) || type == uint8_t(ft::Type::ChunkOk) ||
                           type == uint8_t(ft::Type::ChunkBad);
        if (offsetReply && len != 8) __builtin_trap();
        if (!offsetReply && len < 1) __builtin_trap();
        pos += 5 + len;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ReceiverConfig cfg;
    cfg.host = "127.0.0.1";
    cfg.port = 0;
    cfg.idleTimeoutMs = 2000;
    cfg.maxFileSize = 1 << 20;
    g_rx = std::make_unique<FileTransferReceiver>(cfg, [](const ReceivedFile& f, std::string* why) {
        std::lock_guard lock(g_mutex);
        bool offered = false;
        for (const auto& o : g_offers)
            offered = offered || (o.name == f.name && o.size == f.data.size() &&
                                  o.crc == Crc32::Of(f.data.data(), f.data.size()));
        if (!offered) __builtin_trap();  // a file that no offer of this input describes
        if (!f.name.empty() && f.name[0] == 'R') {
            *why = "refused by name";
            return FileVerdict::Refused;
        }
        return FileVerdict::Accepted;
    });
    std::string error;
    if (!g_rx->Start(&error)) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);

    // Offers as the decoder sees them, and every offer the stream holds (for the acceptor).
    {
        std::string why;
        auto o = ft::DecodeOffer(bytes, &why);
        if (o) {
            if (ft::EncodeOffer(*o) != bytes) __builtin_trap();
        } else if (why.empty()) {
            __builtin_trap();
        }
    }
    {
        std::lock_guard lock(g_mutex);
        g_offers.clear();
        // Whole messages in the stream; partials kept from earlier inputs may complete too,
        // so offers are only ever added within this input.
        for (size_t pos = 0; pos + 5 <= size;) {
            uint32_t len = (uint32_t(data[pos + 1]) << 24) | (uint32_t(data[pos + 2]) << 16) |
                           (uint32_t(data[pos + 3]) << 8) | data[pos + 4];
            if (size - pos - 5 < len) break;
            if (data[pos] == uint8_t(ft::Type::Offer)) {
                std::vector<uint8_t> payload(data + pos + 5, data + pos + 5 + len);
                if (auto o = ft::DecodeOffer(payload, nullptr)) g_offers.push_back(*o);
            }
            pos += 5 + len;
        }
    }

    Endpoint to{*ParseIPv4("127.0.0.1"), g_rx->port()};
    auto s = Socket::ConnectTcp(to, 2000, nullptr);
    if (!s) return 0;  // the receiver is at its connection limit for a moment
    if (!bytes.empty()) s->SendAll(bytes.data(), bytes.size(), 2000);
    ::shutdown(s->fd(), SHUT_WR);
    std::vector<uint8_t> replies;
    bool reset = false;
    // The receiver sees the end of our bytes at once, so it must answer and close well before this.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    for (;;) {
        if (std::chrono::steady_clock::now() >= deadline) __builtin_trap();
        int r = s->WaitReadable(100);
        if (r < 0) break;
        if (r == 0) continue;
        auto got = s->Receive();
        if (!got) reset = true;
        if (!got || got->empty()) break;
        replies.insert(replies.end(), got->begin(), got->end());
    }
    CheckReplies(replies, reset);
    return 0;
}
