#pragma once
// Test helpers shared by every suite.
//   TempDir   a fresh directory removed at destruction.
//   ScopedEnv an environment variable set for its lifetime, then as it was (or unset).
//   LoopTest  fixture: a clean scene and frame loop, and BOTBLOCKS_DATA_DIR set to a fresh
//             temp directory for the length of the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bbtest {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "bbtest");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return _path; }
    std::string str() const { return _path.string(); }
    std::filesystem::path operator/(const std::string& s) const { return _path / s; }

private:
    std::filesystem::path _path;
};

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string _name;
    std::optional<std::string> _old;
};

// Source tree root (for resources and fixtures).
std::string SourceDir();

// Resets the current scene and the main frame loop.
void ResetEngine();

class LoopTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Steps the main loop `frames` times by dt.
    void Frames(int frames, double dt = 0.02);
    TempDir& dataDir() { return *_data; }

private:
    std::unique_ptr<TempDir> _data;
    std::optional<ScopedEnv> _dataEnv;
};

// Reads a whole file as bytes.
std::vector<unsigned char> ReadBytes(const std::filesystem::path& p);
void WriteBytes(const std::filesystem::path& p, const std::vector<unsigned char>& bytes);

}  // namespace bbtest
