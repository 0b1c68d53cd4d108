/*
 * Checks that a download file is parsed into records and that damaged files are refused with a
 * precise reason. The file is a run of 40-byte records: header, program name, commands, end.
 * Builder functions make the files, so their bytes are compared with fixed dumps first; later
 * tests parse a good file and broken ones. Error texts number records from 1, while records() and
 * the change helper count from 0.
 */
#include "sim/DownloadFile.h"

#include <gtest/gtest.h>

#include "sim/Records.h"

using namespace simtest;

namespace {

std::string Hex(const Record& r, size_t n) {
    std::string s;
    char buf[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02X", r[i]);
        s += buf;
        if (i + 1 < n) s += ",";
    }
    return s;
}

}  // namespace

// The test builder must agree with the published record bytes, or every file below is wrong.
TEST(DownloadFileTest, BuilderMatchesWorkedRecords) {
    EXPECT_EQ(Hex(Header(), 8), "55,AA,97,00,00,00,41,50");
    EXPECT_EQ(Hex(Name("Program"), 17), "55,AA,60,03,00,00,43,44,00,00,50,72,6F,67,72,61,6D");
    EXPECT_EQ(Hex(Command(1, 560, V(0), V(50)), 20), "55,AA,46,01,01,00,43,44,30,02,00,00,00,00,00,00,00,00,48,42");
    // After marker, checksum, index and kind come function 3 as 03,00, a type byte, and the float
    // 1.5 (0x3FC00000) low byte first as 00,00,C0,3F.
    EXPECT_EQ(Hex(Command(2, 3, V(1.5f)), 15), "55,AA,8E,01,02,00,43,44,03,00,00,00,00,C0,3F");
    EXPECT_EQ(Hex(End(3), 10), "55,AA,E5,00,03,00,45,44,55,00");
}

TEST(DownloadFileTest, ReadsEveryFieldOfAGoodFile) {
    std::string why;
    auto f = sim::DownloadFile::Parse(Example1(), &why);
    ASSERT_TRUE(f) << why;
    EXPECT_EQ(f->programName(), "Program");
    ASSERT_EQ(f->records().size(), 9u);
    // Header and name take positions 0 and 1, so the command with index 3 is at position 4.
    const auto& calc = f->records()[4];
    EXPECT_EQ(calc.index, 3);
    EXPECT_EQ(calc.function, 21);
    EXPECT_EQ(calc.parameters[0].type, 1);
    EXPECT_EQ(calc.parameters[1].value, 20.0f);
    // 60 is the character code of '<', the operator applied to the first two parameters.
    EXPECT_EQ(calc.parameters[2].value, 60.0f);
    EXPECT_EQ(calc.slot, 1);
    EXPECT_EQ(f->records().back().kind, sim::RecordKind::End);
    EXPECT_EQ(f->PositionOfIndex(7), 8u);
    EXPECT_FALSE(f->PositionOfIndex(8));
}

TEST(DownloadFileTest, RefusesABadFileWithItsReason) {
    auto good = Example1();
    // Changes a copy, so the good file stays intact for the next case.
    auto withRecord = [&](size_t pos, auto change) {
        auto d = good;
        change(d.data() + pos * 40);
        return d;
    };
    // The checksum is the sum of bytes 4 to 39, stored low byte first in bytes 2 and 3. Without
    // this step, a record with a changed kind would also have a wrong checksum.
    auto refix = [](uint8_t* r) {
        unsigned sum = 0;
        for (int i = 4; i < 40; ++i) sum += r[i];
        r[2] = uint8_t(sum), r[3] = uint8_t(sum >> 8);
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        const char* reason;
    };
    // Byte 1 lies outside the sum, so the marker case needs no new checksum. The checksum case
    // flips the lowest bit of byte 18 and leaves the stored 0x0146 alone, while the real sum
    // becomes 0x0147.
    std::vector<Case> cases = {
        {"empty", {}, "the file is empty"},
        {"cut", std::vector<uint8_t>(good.begin(), good.begin() + 41), "41 bytes long, which is not a whole number"},
        {"too few", File({Header(), End(0)}), "holds 2 records"},
        {"marker", withRecord(3, [](uint8_t* r) { r[1] = 0xAB; }), "record 4 (index 2, bytes 120 to 159): the marker is 55 AB"},
        {"checksum", withRecord(2, [](uint8_t* r) { r[18] ^= 1; }), "record 3 (index 1, bytes 80 to 119): the checksum is 0x0146 but"},
        {"kind", withRecord(2, [&](uint8_t* r) { r[6] = 'X'; refix(r); }), "unknown record kind \"XD\""},
        {"no header", File({Name("P"), Name("P"), End(1)}), "the first record must be the header"},
        {"no end", File({Header(), Name("P"), Command(1, 563)}), "the last record must be the end record"},
        {"early end", File({Header(), Name("P"), End(1), Command(2, 563), End(3)}), "an end record before the last"},
        {"two headers", File({Header(), Name("P"), Header(), End(1)}), "a second header record"},
        {"no name", File({Header(), Command(1, 563), End(2)}), "the second record must be the program name record"},
        {"same index", File({Header(), Name("P"), Command(1, 563), Command(1, 560), End(2)}),
         "record 4 (index 1, bytes 120 to 159): index 1 is already used by record 3"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(sim::DownloadFile::Parse(c.data, &why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
}

TEST(DownloadFileTest, LoadNamesTheFile) {
    std::string why;
    EXPECT_FALSE(sim::DownloadFile::Load("/nonexistent/prog", &why));
    EXPECT_NE(why.find("cannot open \"/nonexistent/prog\""), std::string::npos) << why;
}
