/*
 * Serves one file offer per connection. Serve takes any matching partial out of the shared list,
 * answers with the number of bytes already held, appends chunks that pass their checks, and at End
 * compares size and CRC-32 before the acceptor sees the file. While a connection fills a partial,
 * no other thread can reach it, so _partialMutex guards only the list. Every way out of the chunk
 * loop except End hands the partial back through KeepPartial.
 */
#include "platform/host/FileTransferReceiver.h"

#include "platform/host/Crc32.h"
#include "platform/host/FileTransferProtocol.h"
#include "platform/host/HostLog.h"

namespace hostactivity {

namespace {

std::vector<uint8_t> ResultPayload(TransferResult code, const std::string& text) {
    ft::Writer w;
    w.U8(uint8_t(code)).Text(text);
    return w.Take();
}

std::vector<uint8_t> OffsetPayload(uint64_t offset) {
    ft::Writer w;
    w.U64(offset);
    return w.Take();
}

}  // namespace

FileTransferReceiver::FileTransferReceiver(ReceiverConfig config, Acceptor acceptor)
    : _cfg(std::move(config)), _acceptor(std::move(acceptor)), _conns(_cfg.maxConnections, 200) {}

FileTransferReceiver::~FileTransferReceiver() { Stop(); }

bool FileTransferReceiver::Start(std::string* error) {
    if (_running) return true;
    auto addr = ParseIPv4(_cfg.host);
    if (!addr) {
        if (error) *error = "not an IPv4 address: " + _cfg.host;
        return false;
    }
    auto l = Socket::ListenTcp(*addr, _cfg.port, error);
    if (!l) return false;
    _port = l->LocalPort();
    _stopping = false;
    _running = true;
    // The port is read before the listener is moved away, and _stopping is cleared before Serve
    // can run, since a Serve that still saw it set would leave at its first chunk.
    _conns.Start(std::move(*l), [this](const Socket& s) { Serve(s); });
    return true;
}

void FileTransferReceiver::Stop() {
    if (!_running) return;
    // Set before the connections are stopped, so that a Serve loop that wakes up during the stop
    // leaves instead of reading on.
    _stopping = true;
    _conns.Stop();
    _running = false;
}

// Moves the entry out rather than copying it, so one connection owns it. A second connection that
// offers the same file meanwhile finds nothing and starts at offset 0.
FileTransferReceiver::Partial FileTransferReceiver::TakePartial(const std::string& name, uint64_t size, uint32_t crc) {
    std::lock_guard lock(_partialMutex);
    for (auto it = _partials.begin(); it != _partials.end(); ++it) {
        if (it->name == name && it->size == size && it->crc == crc) {
            Partial p = std::move(*it);
            _partials.erase(it);
            return p;
        }
    }
    // Another file of the same name replaces the old partial.
    _partials.remove_if([&](const Partial& p) { return p.name == name; });
    Partial p;
    p.name = name;
    p.size = size;
    p.crc = crc;
    return p;
}

// An empty partial is not stored, because resuming at 0 equals a new transfer. A resumed partial
// goes to the back and counts as the newest again; with maxPartials 4, a fifth entry pushes out
// the front one.
void FileTransferReceiver::KeepPartial(Partial p) {
    if (p.data.empty() || _cfg.maxPartials == 0) return;
    std::lock_guard lock(_partialMutex);
    _partials.push_back(std::move(p));
    while (_partials.size() > _cfg.maxPartials) _partials.pop_front();
}

size_t FileTransferReceiver::PartialCount() const {
    std::lock_guard lock(_partialMutex);
    return _partials.size();
}

// A partial that a running connection is filling is not in the list, so its bytes do not count
// here until Serve puts it back.
uint64_t FileTransferReceiver::PartialBytes(const std::string& name) const {
    std::lock_guard lock(_partialMutex);
    for (auto& p : _partials)
        if (p.name == name) return p.data.size();
    return 0;
}

void FileTransferReceiver::Serve(const Socket& s) {
    const int t = _cfg.idleTimeoutMs;
    ft::MessageReader reader;
    ft::Message m;
    if (reader.Read(s, t, m) != ft::MessageReader::Status::Ok) return;
    if (m.type != ft::Type::Offer) return;
    std::string why;
    auto offer = ft::DecodeOffer(m.payload, &why);
    // Tested before TakePartial, so a connection that is silent from the start leaves the stored
    // partials untouched.
    if (_silent) {
        while (!_stopping && reader.Read(s, t, m) == ft::MessageReader::Status::Ok) {
        }
        return;
    }
    if (!offer) {
        ft::SendMessage(s, ft::Type::Refuse, ResultPayload(TransferResult::Refused, why), t);
        return;
    }
    if (offer->size > _cfg.maxFileSize) {
        ft::SendMessage(s, ft::Type::Refuse, ResultPayload(TransferResult::NoSpace, "file too large"), t);
        return;
    }
    Partial p = TakePartial(offer->name, offer->size, offer->crc);
    if (!ft::SendMessage(s, ft::Type::Accept, OffsetPayload(p.data.size()), t)) {
        KeepPartial(std::move(p));
        return;
    }
    // Counts only bytes taken on this connection. Resumed bytes are left out, so a transfer with a
    // cut set can still advance from one connection to the next.
    uint64_t takenHere = 0;
    for (;;) {
        if (_stopping || reader.Read(s, t, m) != ft::MessageReader::Status::Ok) break;
        if (_silent) continue;
        if (m.type == ft::Type::Chunk) {
            ft::Reader r(m.payload);
            uint64_t offset = 0;
            uint32_t crc = 0;
            if (!r.U64(offset) || !r.U32(crc)) break;
            const uint8_t* data = m.payload.data() + r.Pos();
            size_t n = r.Left();
            uint64_t cut = _cutAfter;
            // With a cut of 1000 and chunks of 400, two chunks are stored and acknowledged; the
            // third would make 1200, so the connection ends with 800 new bytes kept.
            if (cut && takenHere + n >= cut) break;  // cut before this chunk is acknowledged
            // The offset must equal the bytes held, which rules out gaps and overlaps, and the
            // data can never outgrow the offered size. The CRC comes last, so it is computed only
            // for a chunk that fits.
            bool bad = offset != p.data.size() || n == 0 || n > offer->chunkSize ||
                       p.data.size() + n > offer->size || Crc32::Of(data, n) != crc;
            if (!bad && _corrupt > 0) {
                --_corrupt;
                bad = true;
            }
            if (bad) {
                // The answer carries the count held, which tells the sender where to go on: with
                // 800 bytes held, a chunk at 1200 is answered with 800.
                if (!ft::SendMessage(s, ft::Type::ChunkBad, OffsetPayload(p.data.size()), t)) break;
                continue;
            }
            p.data.insert(p.data.end(), data, data + n);
            takenHere += n;
            if (!ft::SendMessage(s, ft::Type::ChunkOk, OffsetPayload(p.data.size()), t)) break;
        } else if (m.type == ft::Type::End) {
            TransferResult code;
            std::string text;
            // End may arrive early, so the size is checked too. On a mismatch the data is
            // discarded, and the next offer of this file starts from 0.
            if (p.data.size() != offer->size || Crc32::Of(p.data.data(), p.data.size()) != offer->crc) {
                code = TransferResult::Checksum;
                text = "the file does not match its size or CRC-32";
            } else {
                ReceivedFile f{offer->name, std::move(p.data), offer->fileType, offer->appType};
                // Starts as Refused so that an acceptor that throws a std::exception refuses the
                // file, with the exception's text as the reason.
                FileVerdict v = FileVerdict::Refused;
                try {
                    v = _acceptor ? _acceptor(f, &text) : FileVerdict::Accepted;
                } catch (const std::exception& e) {
                    text = e.what();
                }
                code = v == FileVerdict::Accepted  ? TransferResult::Success
                       : v == FileVerdict::NoSpace ? TransferResult::NoSpace
                                                   : TransferResult::Refused;
                // Raised before the Result goes out, so a sender that has seen Success finds the
                // file already counted.
                if (code == TransferResult::Success) ++_completed;
            }
            ft::SendMessage(s, ft::Type::Result, ResultPayload(code, text), t);
            return;  // the partial is gone either way
        } else if (m.type == ft::Type::Pause) {
            break;
        } else {
            break;
        }
    }
    KeepPartial(std::move(p));
}

}  // namespace hostactivity
