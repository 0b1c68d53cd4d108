// links: botblocks_sim
// Download files arrive from the network: any bytes must be checked without a crash, and any file
// that passes must run (bounded) without a crash, whatever its jumps and slot references say.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/DownloadFile.h"
#include "sim/ProgramExecutor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    // Fix up the checksums too, so that the executor sees files that pass the reader.
    for (int pass = 0; pass < 2; ++pass) {
        std::string why;
        auto file = sim::DownloadFile::Parse(bytes, &why);
        if (file) {
            sim::ProgramExecutor::Options o;
            o.maxRecords = 2000;
            o.maxSeconds = 30;
            o.readings[0] = 1;
            sim::ProgramExecutor exec(std::move(*file), sim::SimWorld{}, o);
            sim::RunToEnd(exec, true, nullptr);
            (void)exec.SummaryJson();
        }
        for (size_t r = 0; r + 40 <= bytes.size(); r += 40) {
            bytes[r] = 0x55;
            bytes[r + 1] = 0xAA;
            uint16_t sum = sim::DownloadFile::Checksum(bytes.data() + r);
            bytes[r + 2] = uint8_t(sum);
            bytes[r + 3] = uint8_t(sum >> 8);
        }
    }
    return 0;
}
