// main() of every test program: points the suites at the source tree, the build tree and the
// packaged resources (unless the environment already does), then runs GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("BOTBLOCKS_SOURCE_DIR", BOTBLOCKS_TEST_SOURCE_DIR, 0);
    setenv("BOTBLOCKS_BUILD_DIR", BOTBLOCKS_TEST_BUILD_DIR, 0);
    setenv("BOTBLOCKS_RESOURCES", BOTBLOCKS_TEST_SOURCE_DIR "/resources", 0);
    setenv("BOTBLOCKS_DATA_DIR", BOTBLOCKS_TEST_BUILD_DIR "/test-data", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
