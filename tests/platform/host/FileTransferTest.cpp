/*
 * Drives the file sender against a real receiver in the same process over loopback TCP. A test
 * sets up a fixture, starts the receiver, writes a source file and sends it, then compares the
 * result code, the files handed to the callback and the receiver's count of partial data. Receiver
 * switches provoke cut connections, damaged chunks and silence, and the last test speaks the
 * protocol by hand to send what the sender would not.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include "platform/host/Crc32.h"
#include "platform/host/FileTransferReceiver.h"
#include "platform/host/FileTransferSender.h"
#include "support/TestEnv.h"

using namespace hostactivity;

namespace {

// The fixed seed gives the same bytes on every run, and different seeds give files that differ in
// content at equal length.
std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = uint8_t(rng());
    return v;
}

struct Fixture {
    bbtest::TempDir dir{"bbft"};
    std::mutex mutex;
    std::vector<ReceivedFile> files;
    // Read by the callback for each file handed over, so a test can change it between sends.
    FileVerdict verdict = FileVerdict::Accepted;
    // Passed to the receiver in Start(), so a test that needs other limits must change it before
    // that call.
    ReceiverConfig cfg = [] {
        ReceiverConfig c;
        c.port = 0;
        c.idleTimeoutMs = 2000;
        return c;
    }();
    // Declared last so that it is destroyed first, while the mutex and file list its callback uses
    // still exist.
    std::unique_ptr<FileTransferReceiver> rx;

    // Returns void because ASSERT_TRUE needs that. A failure here ends only this function, not the
    // calling test.
    void Start() {
        rx = std::make_unique<FileTransferReceiver>(cfg, [this](const ReceivedFile& f, std::string* why) {
            std::lock_guard lock(mutex);
            // Stored before the verdict is looked at, so refused files land in the list too. An
            // empty list therefore means the callback never ran.
            files.push_back(f);
            if (verdict != FileVerdict::Accepted) *why = "not for this robot";
            return verdict;
        });
        std::string err;
        ASSERT_TRUE(rx->Start(&err)) << err;
    }
    // Needs Start() first, since it asks the receiver for its port. Several tests count on the 16
    // KiB default chunk for their numbers.
    SenderOptions Options(int timeoutMs = 3000, uint32_t chunk = 16 * 1024) {
        SenderOptions o;
        o.robot = {*ParseIPv4("127.0.0.1"), rx->port()};
        o.ioTimeoutMs = timeoutMs;
        o.chunkSize = chunk;
        return o;
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        auto p = dir / name;
        bbtest::WriteBytes(p, bytes);
        return p.string();
    }
};

}  // namespace

TEST(Crc32Test, KnownValuesAndIncremental) {
    const std::string s = "123456789";
    auto* p = reinterpret_cast<const uint8_t*>(s.data());
    // The standard CRC-32 check value for these nine digits.
    EXPECT_EQ(Crc32::Of(p, s.size()), 0xCBF43926u);
    EXPECT_EQ(Crc32::Of(p, 0), 0u);
    // Feeding five bytes and then four must equal one pass over all nine.
    EXPECT_EQ(Crc32::Update(Crc32::Of(p, 5), p + 5, 4), 0xCBF43926u);
}

TEST(FileTransferTest, OneMebibyteArrivesWholeWithRisingProgress) {
    Fixture fx;
    fx.Start();
    auto data = RandomBytes(1 << 20, 1);
    auto path = fx.Write("big.bin", data);
    std::vector<double> progress;
    FileTransferSender tx;
    std::string why;
    auto r = tx.Send({path, "extenddatas/big.bin", 3, 10}, fx.Options(), [&](double p) { progress.push_back(p); }, &why);
    ASSERT_EQ(r, TransferResult::Success) << why;
    ASSERT_EQ(fx.files.size(), 1u);
    EXPECT_EQ(fx.files[0].name, "extenddatas/big.bin");
    EXPECT_EQ(fx.files[0].fileType, 3);
    EXPECT_EQ(fx.files[0].appType, 10);
    EXPECT_EQ(Crc32::Of(fx.files[0].data.data(), fx.files[0].data.size()), Crc32::Of(data.data(), data.size()));
    EXPECT_EQ(fx.files[0].data, data);
    // 1 MiB in 16 KiB chunks is 64 chunks, so at least one report per chunk is expected.
    ASSERT_GE(progress.size(), 64u);
    EXPECT_DOUBLE_EQ(progress.front(), 0.0);
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(fx.rx->PartialCount(), 0u);
}

TEST(FileTransferTest, EmptyAndOddSizedFiles) {
    Fixture fx;
    fx.Start();
    // Covers no data, less than a chunk, exactly one chunk, and one byte more, which needs a
    // second chunk. The remote name stays "f" throughout, so a finished file must not be taken for
    // a partial of the next.
    for (size_t n : {size_t(0), size_t(1), size_t(16 * 1024), size_t(16 * 1024 + 1)}) {
        auto data = RandomBytes(n, unsigned(n));
        std::string name = "f";
        name += std::to_string(n);
        auto path = fx.Write(name, data);
        // Starts at -1 so that a missing progress call shows up, even for the empty file.
        double last = -1;
        FileTransferSender tx;
        ASSERT_EQ(tx.Send({path, "f", -1, -1}, fx.Options(), [&](double p) { last = p; }), TransferResult::Success) << n;
        EXPECT_EQ(fx.files.back().data, data) << n;
        EXPECT_DOUBLE_EQ(last, 1.0) << n;
    }
}

TEST(FileTransferTest, CutConnectionFailsKeepsOnlyAPartialAndResumes) {
    Fixture fx;
    fx.Start();
    auto data = RandomBytes(1 << 20, 2);
    auto path = fx.Write("fw.bin", data);
    fx.rx->SetCutAfterBytes(300 * 1024);
    FileTransferSender tx;
    std::string why;
    auto r = tx.Send({path, "fw.bin", 3, 10}, fx.Options(), nullptr, &why);
    EXPECT_EQ(r, TransferResult::Disconnected) << why;
    EXPECT_TRUE(fx.files.empty()) << "a half file was handed on as whole";
    EXPECT_EQ(fx.rx->CompletedCount(), 0);
    // Taken before the second send, because it is the expected resume point and the partial is
    // gone once the file completes.
    uint64_t held = fx.rx->PartialBytes("fw.bin");
    EXPECT_GT(held, 0u);
    EXPECT_LT(held, data.size());

    fx.rx->SetCutAfterBytes(0);
    std::vector<double> progress;
    ASSERT_EQ(tx.Send({path, "fw.bin", 3, 10}, fx.Options(), [&](double p) { progress.push_back(p); }),
              TransferResult::Success);
    ASSERT_FALSE(progress.empty());
    // For example, 294912 bytes held of 1048576 would make the first report 0.28125.
    EXPECT_DOUBLE_EQ(progress.front(), double(held) / double(data.size()));  // resumed, not restarted
    ASSERT_EQ(fx.files.size(), 1u);
    EXPECT_EQ(fx.files[0].data, data);
    EXPECT_EQ(fx.rx->PartialCount(), 0u);
}

TEST(FileTransferTest, ChangedFileOfSameNameStartsOver) {
    Fixture fx;
    fx.Start();
    auto first = RandomBytes(200 * 1024, 3);
    auto path = fx.Write("a.mp3", first);
    fx.rx->SetCutAfterBytes(100 * 1024);
    FileTransferSender tx;
    EXPECT_EQ(tx.Send({path, "a.mp3"}, fx.Options()), TransferResult::Disconnected);
    fx.rx->SetCutAfterBytes(0);
    // Same name and same length but other bytes, so only the content can tell the receiver's
    // partial is stale.
    auto second = RandomBytes(200 * 1024, 4);
    fx.Write("a.mp3", second);
    double firstProgress = -1;
    ASSERT_EQ(tx.Send({path, "a.mp3"}, fx.Options(), [&](double p) {
        // Keeps the first report only; -1 marks that none has come yet.
        if (firstProgress < 0) firstProgress = p;
    }),
              TransferResult::Success);
    EXPECT_DOUBLE_EQ(firstProgress, 0.0);
    EXPECT_EQ(fx.files.at(0).data, second);
}

TEST(FileTransferTest, PauseStopsAndSendingAgainResumes) {
    Fixture fx;
    fx.Start();
    auto data = RandomBytes(512 * 1024, 5);
    auto path = fx.Write("res.bin", data);
    FileTransferSender tx;
    int chunks = 0;
    auto r = tx.Send({path, "res.bin"}, fx.Options(), [&](double) {
        // The first report comes before any data, so the fifth follows the fourth chunk, far short
        // of the 32 in the file.
        if (++chunks == 5) tx.Pause();
    });
    EXPECT_EQ(r, TransferResult::Paused);
    // Give the receiver's connection thread a moment to see the pause.
    for (int i = 0; i < 200 && fx.rx->PartialBytes("res.bin") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(fx.rx->PartialBytes("res.bin"), 4u * 16 * 1024);
    EXPECT_TRUE(fx.files.empty());
    // The same sender is used again, so a pause must not carry over into the next send.
    ASSERT_EQ(tx.Send({path, "res.bin"}, fx.Options(), nullptr), TransferResult::Success);
    EXPECT_EQ(fx.files.at(0).data, data);
}

TEST(FileTransferTest, DamagedChunksAreResentThenGivenUp) {
    Fixture fx;
    fx.Start();
    auto data = RandomBytes(100 * 1024, 6);
    auto path = fx.Write("x.bin", data);
    FileTransferSender tx;
    fx.rx->SetCorruptChunks(ft::MAX_CHUNK_RETRIES);  // each resend of the first chunk fails but the last
    ASSERT_EQ(tx.Send({path, "x.bin"}, fx.Options()), TransferResult::Success);
    EXPECT_EQ(fx.files.at(0).data, data);

    // One more than the retry limit spoils the first attempt and every resend, so the sender runs
    // out of tries.
    fx.rx->SetCorruptChunks(ft::MAX_CHUNK_RETRIES + 1);
    std::string why;
    EXPECT_EQ(tx.Send({path, "y.bin"}, fx.Options(), nullptr, &why), TransferResult::Checksum) << why;
    // Still only the file from the first half; the abandoned one was never handed on.
    EXPECT_EQ(fx.files.size(), 1u);
}

TEST(FileTransferTest, FailureCodes) {
    Fixture fx;
    fx.Start();
    auto path = fx.Write("p.bin", RandomBytes(1000, 7));
    FileTransferSender tx;

    EXPECT_EQ(tx.Send({(fx.dir / "absent.bin").string(), "absent.bin"}, fx.Options()), TransferResult::FileMissing);

    fx.verdict = FileVerdict::Refused;
    std::string why;
    EXPECT_EQ(tx.Send({path, "p.bin"}, fx.Options(), nullptr, &why), TransferResult::Refused);
    // Looks for the callback's text inside the message, so the wording around it may change.
    EXPECT_NE(why.find("not for this robot"), std::string::npos) << why;
    fx.verdict = FileVerdict::NoSpace;
    EXPECT_EQ(tx.Send({path, "p.bin"}, fx.Options()), TransferResult::NoSpace);

    fx.rx->SetSilent(true);
    // The short 200 ms limit keeps the wait for a silent receiver brief.
    EXPECT_EQ(tx.Send({path, "p.bin"}, fx.Options(200)), TransferResult::TimedOut);
    fx.rx->SetSilent(false);

    // Saved before Stop() so that the last send aims at the port that was just closed.
    auto port = fx.rx->port();
    fx.rx->Stop();
    SenderOptions o;
    o.robot = {*ParseIPv4("127.0.0.1"), port};
    o.ioTimeoutMs = 500;
    EXPECT_EQ(tx.Send({path, "p.bin"}, o), TransferResult::Disconnected);
}

TEST(FileTransferTest, OversizedOfferIsRefusedWithNoSpace) {
    Fixture fx;
    fx.cfg.maxFileSize = 1000;
    fx.Start();
    // One byte over the limit of 1000. The fixture's verdict is still Accepted, so NoSpace can
    // only come from the size check.
    auto path = fx.Write("big", RandomBytes(1001, 8));
    FileTransferSender tx;
    EXPECT_EQ(tx.Send({path, "big"}, fx.Options()), TransferResult::NoSpace);
    EXPECT_TRUE(fx.files.empty());
}

TEST(FileTransferTest, MalformedPeerMessagesAreRefusedOrDropped) {
    Fixture fx;
    fx.Start();
    Endpoint ep{*ParseIPv4("127.0.0.1"), fx.rx->port()};
    // A bad offer: answered REFUSE 2.
    {
        auto s = Socket::ConnectTcp(ep, 1000, nullptr);
        ASSERT_TRUE(s);
        ASSERT_TRUE(ft::SendMessage(*s, ft::Type::Offer, {1, 2, 3}, 1000));
        ft::MessageReader r;
        ft::Message m;
        ASSERT_EQ(r.Read(*s, 2000, m), ft::MessageReader::Status::Ok);
        EXPECT_EQ(m.type, ft::Type::Refuse);
        ASSERT_FALSE(m.payload.empty());
        // The first payload byte of a refusal carries the numeric TransferResult.
        EXPECT_EQ(m.payload[0], uint8_t(TransferResult::Refused));
    }
    // A huge length field: the connection is closed without allocating.
    {
        auto s = Socket::ConnectTcp(ep, 1000, nullptr);
        ASSERT_TRUE(s);
        // One type byte, then a length of 4294967295 whichever byte order is used.
        std::vector<uint8_t> bytes = {0x01, 0xFF, 0xFF, 0xFF, 0xFF};
        ASSERT_TRUE(s->SendAll(bytes.data(), bytes.size(), 1000));
        // A closed connection also counts as readable, so the read below has to tell closing from
        // data.
        ASSERT_EQ(s->WaitReadable(3000), 1);
        auto got = s->Receive();
        // An orderly close gives an empty read and a reset gives an error; either one passes.
        EXPECT_TRUE(!got || got->empty());
    }
    EXPECT_TRUE(fx.files.empty());
}
