// Colour markup of console lines: ANSI colours on a terminal, no tags anywhere else.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/engine/core/Console.h"
#include "support/TestEnv.h"

namespace {
using engine::Console;

// Every case gives the raw text, the text without tags and the terminal form. F0E68C becomes
// 240;230;140, the short 00F becomes 0;0;255, and the last two digits of 00FF0080 are dropped.
// Code 39 restores the default colour. An invalid opening tag stays as text, yet the closing tag
// after it is still removed.
TEST(ConsoleTest, ColourTagsBecomeAnsiOnATerminalAndGoElsewhere) {
    struct Case {
        std::string text, plain, ansi;
    };
    const std::vector<Case> cases = {
        {"<color=#FF0000>hello 1</color>", "hello 1", "\x1b[38;2;255;0;0mhello 1\x1b[39m"},
        {"<color=#F0E68C>careful</color>", "careful", "\x1b[38;2;240;230;140mcareful\x1b[39m"},
        // Nested: the outer colour comes back after the inner one.
        {"<color=#FF0000>a <color=#00FF0080>b</color> c</color>", "a b c",
         "\x1b[38;2;255;0;0ma \x1b[38;2;0;255;0mb\x1b[38;2;255;0;0m c\x1b[39m"},
        {"<color=red>x</color>", "x", "\x1b[38;2;255;0;0mx\x1b[39m"},
        // Left open: the terminal still ends in its default colour.
        {"<color=#00F>open", "open", "\x1b[38;2;0;0;255mopen\x1b[39m"},
        // What only looks like markup stays.
        {"a < b, <color=#GG0000>x</color> <colour> 3<4", "a < b, <color=#GG0000>x <colour> 3<4",
         "a < b, <color=#GG0000>x <colour> 3<4"},
        {"no tags at all", "no tags at all", "no tags at all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Console::StripColorTags(c.text), c.plain);
        EXPECT_EQ(Console::ColorTagsToAnsi(c.text), c.ansi);
        EXPECT_EQ(Console::RenderLine(c.text, false), c.plain);
        EXPECT_EQ(Console::RenderLine(c.text, true), c.ansi);
    }
}

TEST(ConsoleTest, DefaultSinkIntoAFileWritesNoMarkup) {
    bbtest::TempDir dir{"console"};
    const std::string path = (dir / "stderr.txt").string();
    std::fflush(stderr);
    // Keeps a second descriptor on the real stderr, since freopen replaces the first; it is put
    // back further down.
    const int saved = ::dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_NE(std::freopen(path.c_str(), "w", stderr), nullptr);
    const bool was = Console::Enabled();
    Console::SetEnabled(true);
    // A null sink selects the default one, which writes to stderr. That is now a regular file and
    // no terminal, so the colour must vanish without escape codes.
    Console::SetSink(nullptr);
    Console::Warning("<color=#F0E68C>careful</color>");
    // Pushes buffered text into the file before the descriptor is switched back; otherwise it
    // could land on the real stderr.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    Console::SetEnabled(was);
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    EXPECT_EQ(s.str(), "[warn] careful\n");
}

}  // namespace
