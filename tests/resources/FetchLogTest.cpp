/*
 * Checks how fetched text is prepared for the log: readable UTF-8 passes, anything else is
 * replaced by its byte count, and long text is cut.
 */
#include "resources/FetchLog.h"

#include <gtest/gtest.h>

using resources::FetchLog;

TEST(FetchLogTest, OnlyPrintableTextIsLogged) {
    const std::string longText(FetchLog::MAX_TEXT + 10, 'v');
    // The cut at MAX_TEXT would keep one byte of a three-byte character. The expected result drops
    // that character whole, leaving MAX_TEXT - 1 letters and the ellipsis, so the log stays valid
    // UTF-8.
    std::string cutInsideAChar(FetchLog::MAX_TEXT - 1, 'v');
    cutInsideAChar += "版本";  // the cut falls inside the first character
    struct Case {
        std::string in, out;
    };
    for (const Case& c : {Case{"a:1.2.3\r\nb:7\n", "a:1.2.3\r\nb:7\n"},
                          Case{"资源版本", "资源版本"},
                          Case{std::string("\x1f\x8b\x08\x00", 4), "(4 bytes, not text)"},
                          Case{"ok\x1b[31mred", "(10 bytes, not text)"},
                          Case{"\xc3\x28", "(2 bytes, not text)"},  // not UTF-8
                          Case{"a\xc2\x9b" "31m", "(6 bytes, not text)"},  // a C1 control (CSI)
                          Case{longText, std::string(FetchLog::MAX_TEXT, 'v') + "…"},
                          Case{cutInsideAChar, std::string(FetchLog::MAX_TEXT - 1, 'v') + "…"},
                          Case{"", ""}})
        EXPECT_EQ(FetchLog::Printable(c.in), c.out) << c.in.substr(0, 20);
}
