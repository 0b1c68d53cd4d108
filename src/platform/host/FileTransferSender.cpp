/*
 * Sends one file in lock step over one connection: a first pass computes size and CRC-32, the
 * offer carries them, and the answer gives the offset where the chunk loop starts. The receiver's
 * answers drive that offset from then on, forward or back. Run does the transfer, and Send turns a
 * failure caused by Pause into Paused. Pause and Abort reach the running transfer through the
 * atomic flags and through _socket, which is guarded by _mutex. An object has one socket slot and
 * one pair of flags, so it can run one Send at a time.
 */
#include "platform/host/FileTransferSender.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "platform/host/Crc32.h"

namespace hostactivity {

namespace {

TransferResult Fail(std::string* why, TransferResult r, const std::string& text) {
    if (why) *why = text;
    return r;
}

// Called only for a status other than Ok. A timeout keeps its own result; every other failure
// counts as a lost connection.
TransferResult FromRead(ft::MessageReader::Status st, std::string* why) {
    using S = ft::MessageReader::Status;
    switch (st) {
        case S::TimedOut: return Fail(why, TransferResult::TimedOut, "the robot did not answer in time");
        case S::TooLong: return Fail(why, TransferResult::Disconnected, "the robot sent an oversized message");
        default: return Fail(why, TransferResult::Disconnected, "the connection to the robot broke");
    }
}

}  // namespace

void FileTransferSender::Pause() {
    // The flag is set before the socket is looked up, while Run publishes the socket before it
    // tests the flags. Whichever comes first, either the shutdown hits the socket or Run sees the
    // flag.
    _pause = true;
    std::lock_guard lock(_mutex);
    if (_socket) _socket->Shutdown();  // also ends a wait for the robot's answer
}

void FileTransferSender::Abort() {
    _abort = true;
    std::lock_guard lock(_mutex);
    if (_socket) _socket->Shutdown();
}

TransferResult FileTransferSender::Send(const SendJob& job, const SenderOptions& opt, const Progress& progress,
                                        std::string* why) {
    TransferResult r = Run(job, opt, progress, why);
    // The shutdown in Pause makes a blocked read or write fail as Disconnected, so the result is
    // renamed here. A finished transfer and a file that cannot be read keep their own result, and
    // Abort wins over Pause.
    if (_pause && !_abort && r != TransferResult::Success && r != TransferResult::FileMissing) {
        if (why) *why = "paused";
        r = TransferResult::Paused;
    }
    _pause = false;  // a Pause or Abort made before Send started applies to it
    _abort = false;
    return r;
}

TransferResult FileTransferSender::Run(const SendJob& job, const SenderOptions& opt, const Progress& progress,
                                       std::string* why) {
    // An empty file reports 1.0, which avoids dividing 0 by 0.
    auto report = [&](uint64_t held, uint64_t size) {
        if (progress) progress(size == 0 ? 1.0 : double(held) / double(size));
    };

    // Size and whole-file CRC-32, streamed.
    std::ifstream in(job.localPath, std::ios::binary);
    if (!in) return Fail(why, TransferResult::FileMissing, "cannot open " + job.localPath);
    // A size of 0 or above the maximum falls back to the default; it is not cut down to the
    // maximum.
    uint32_t chunkSize = opt.chunkSize == 0 || opt.chunkSize > ft::MAX_CHUNK_SIZE ? ft::DEFAULT_CHUNK_SIZE : opt.chunkSize;
    std::vector<uint8_t> buf(chunkSize);
    uint64_t size = 0;
    uint32_t crc = 0;
    for (;;) {
        // The last read usually comes up short and sets the fail bit, yet gcount still tells how
        // much arrived. With a buffer of 64, a file of 100 bytes gives 64, 36, then 0, which ends
        // the loop.
        in.read(reinterpret_cast<char*>(buf.data()), std::streamsize(buf.size()));
        auto n = size_t(in.gcount());
        if (n == 0) break;
        crc = Crc32::Update(crc, buf.data(), n);
        size += n;
    }
    if (in.bad()) return Fail(why, TransferResult::FileMissing, "cannot read " + job.localPath);
    // The first pass ends with the eof and fail bits set; without this the seekg in the chunk loop
    // would fail.
    in.clear();

    std::string err;
    auto sock = Socket::ConnectTcp(opt.robot, opt.ioTimeoutMs, &err);
    if (!sock) return Fail(why, TransferResult::Disconnected, err);
    {
        std::lock_guard lock(_mutex);
        _socket = &*sock;
    }
    // Declared after sock and so destroyed before it: on every return _socket is cleared under the
    // mutex while the socket still exists, and Pause or Abort cannot touch a dead one.
    struct Unhook {
        FileTransferSender* s;
        ~Unhook() {
            std::lock_guard lock(s->_mutex);
            s->_socket = nullptr;
        }
    } unhook{this};
    // No socket is published while connecting, so a Pause or Abort made by then is noticed here.
    if (_abort) return Fail(why, TransferResult::Disconnected, "aborted");
    if (_pause) return Fail(why, TransferResult::Paused, "paused");

    ft::Offer offer;
    offer.fileType = job.fileType;
    offer.appType = job.appType;
    offer.size = size;
    offer.crc = crc;
    offer.chunkSize = chunkSize;
    offer.name = job.remoteName;
    ft::MessageReader reader;
    ft::Message m;
    if (!ft::SendMessage(*sock, ft::Type::Offer, ft::EncodeOffer(offer), opt.ioTimeoutMs, &err))
        return Fail(why, TransferResult::Disconnected, err);
    if (auto st = reader.Read(*sock, opt.ioTimeoutMs, m); st != ft::MessageReader::Status::Ok) return FromRead(st, why);

    uint64_t offset = 0;
    if (m.type == ft::Type::Refuse) {
        ft::Reader r(m.payload);
        uint8_t code = uint8_t(TransferResult::Refused);
        r.U8(code);
        auto result = TransferResult(code);
        // Only NoSpace is passed through. Any other code, even Success, counts as Refused, so a
        // refusal can never look like a finished transfer.
        if (result != TransferResult::NoSpace) result = TransferResult::Refused;
        return Fail(why, result, "the robot refused the file: " + r.Rest());
    }
    if (m.type != ft::Type::Accept) return Fail(why, TransferResult::Disconnected, "unexpected answer to the offer");
    {
        ft::Reader r(m.payload);
        // An offset beyond the size would make size - offset wrap around below. An offset equal to
        // the size is valid: the loop is skipped and only End is sent, as after a break between
        // the last chunk and End.
        if (!r.U64(offset) || offset > size) return Fail(why, TransferResult::Disconnected, "bad resume offset");
    }
    report(offset, size);

    int retries = 0;
    while (offset < size) {
        if (_abort) return Fail(why, TransferResult::Disconnected, "aborted");
        if (_pause) {
            // The outcome of this send does not matter, because FileTransferReceiver keeps its
            // partial just the same when the connection simply ends.
            ft::SendMessage(*sock, ft::Type::Pause, {}, 200);
            return Fail(why, TransferResult::Paused, "paused");
        }
        // Seeks every time, because a ChunkBad answer can move the offset back.
        in.seekg(std::streamoff(offset));
        size_t want = size_t(std::min<uint64_t>(chunkSize, size - offset));
        in.read(reinterpret_cast<char*>(buf.data()), std::streamsize(want));
        // A short read means the file shrank after the first pass. A change that keeps the length
        // passes here, but fails the whole-file CRC-32 check at the receiver.
        if (size_t(in.gcount()) != want) return Fail(why, TransferResult::FileMissing, job.localPath + " changed while sending");
        ft::Writer w;
        w.U64(offset).U32(Crc32::Of(buf.data(), want)).Bytes(buf.data(), want);
        if (!ft::SendMessage(*sock, ft::Type::Chunk, w.Take(), opt.ioTimeoutMs, &err))
            return Fail(why, TransferResult::Disconnected, err);
        if (auto st = reader.Read(*sock, opt.ioTimeoutMs, m); st != ft::MessageReader::Status::Ok) return FromRead(st, why);
        ft::Reader r(m.payload);
        uint64_t next = 0;
        // An acknowledgement must move the offset forward, so repeated ones cannot keep the loop
        // running without progress. The retry count restarts here and thus counts only failures in
        // a row.
        if (m.type == ft::Type::ChunkOk && r.U64(next) && next > offset && next <= size) {
            offset = next;
            retries = 0;
            report(offset, size);
        } else if (m.type == ft::Type::ChunkBad && r.U64(next) && next <= size) {
            if (++retries > ft::MAX_CHUNK_RETRIES)
                return Fail(why, TransferResult::Checksum, "a chunk kept failing its checksum");
            offset = next;
        } else if (m.type == ft::Type::Result) {
            uint8_t code = 0;
            r.U8(code);
            // A Result before End is a failure whatever its code says, since the file is not
            // complete yet.
            return Fail(why, code == uint8_t(TransferResult::NoSpace) ? TransferResult::NoSpace : TransferResult::Refused,
                        "the robot stopped the transfer: " + r.Rest());
        } else {
            return Fail(why, TransferResult::Disconnected, "unexpected answer to a chunk");
        }
    }

    if (!ft::SendMessage(*sock, ft::Type::End, {}, opt.ioTimeoutMs, &err)) return Fail(why, TransferResult::Disconnected, err);
    // FileTransferReceiver runs its acceptor before it sends the Result, so the acceptor's time
    // counts against this timeout.
    if (auto st = reader.Read(*sock, opt.ioTimeoutMs, m); st != ft::MessageReader::Status::Ok) return FromRead(st, why);
    if (m.type != ft::Type::Result) return Fail(why, TransferResult::Disconnected, "unexpected answer to the end");
    ft::Reader r(m.payload);
    uint8_t code = 0;
    if (!r.U8(code)) return Fail(why, TransferResult::Disconnected, "empty result");
    std::string text = r.Rest();
    // A code without a case of its own, including an unknown one, ends as Refused.
    switch (TransferResult(code)) {
        case TransferResult::Success:
            if (why) why->clear();
            return TransferResult::Success;
        case TransferResult::Checksum: return Fail(why, TransferResult::Checksum, "the file failed its checksum: " + text);
        case TransferResult::NoSpace: return Fail(why, TransferResult::NoSpace, "the robot has no room: " + text);
        default: return Fail(why, TransferResult::Refused, "the robot refused the file: " + text);
    }
}

}  // namespace hostactivity
