/*
 * Gives tests a private directory, temporary environment variables and a freshly reset engine. The
 * fixture's set-up resets the scene and frame loop, then points BOTBLOCKS_DATA_DIR at a new
 * directory; its tear-down undoes this in an order that keeps the directory until the engine and
 * preferences are done with it. Two small helpers move whole files in and out as bytes.
 */
#include "support/TestEnv.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>

#include "platform/engine/core/Console.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "support/LogCapture.h"
#include "platform/engine/time/FrameLoop.h"

namespace bbtest {
namespace fs = std::filesystem;

TempDir::TempDir(const std::string& prefix) {
    static std::atomic<int> counter{0};
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto p = fs::temp_directory_path() /
                 (prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(rd() % 100000));
        std::error_code ec;
        // create_directories returns false when the directory already exists, so a name already
        // taken leads to another attempt with a new counter value and random number.
        if (fs::create_directories(p, ec)) {
            _path = p;
            return;
        }
    }
    throw std::runtime_error("cannot create a temp directory");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error code overload reports a failed removal without throwing, which matters in a
    // destructor.
    fs::remove_all(_path, ec);
}

std::string SourceDir() {
    if (const char* s = std::getenv("BOTBLOCKS_SOURCE_DIR")) return s;
    return fs::current_path().string();
}

void ResetEngine() {
    engine::Scene::Current().Reset();
    engine::FrameLoop::Main().Reset();
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : _name(name) {
    // The old value is copied before setenv, which may invalidate the pointer getenv returned. An
    // unset variable leaves _old empty, and the destructor then unsets the name.
    if (const char* old = std::getenv(name)) _old = old;
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (_old)
        setenv(_name.c_str(), _old->c_str(), 1);
    else
        unsetenv(_name.c_str());
}

void LoopTest::SetUp() {
    ResetEngine();
    _data = std::make_unique<TempDir>("bbdata");
    _dataEnv.emplace("BOTBLOCKS_DATA_DIR", _data->str());
    engine::PlayerPrefs::SetStore(nullptr);
    engine::PlayerPrefs::Close();
    // Logging is off unless the test captures it (as with an empty "password" setting).
    engine::Console::SetEnabled(LogCapture::AnyActive());
}

void LoopTest::TearDown() {
    ResetEngine();
    engine::PlayerPrefs::SetStore(nullptr);
    engine::PlayerPrefs::Close();
    // The variable is restored first, so it doesn't name a directory that is already deleted.
    _dataEnv.reset();
    _data.reset();
}

void LoopTest::Frames(int frames, double dt) { engine::FrameLoop::Main().StepFrames(frames, dt); }

std::vector<unsigned char> ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    // A file that cannot be opened yields an empty vector, the same as an empty file.
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& p, const std::vector<unsigned char>& bytes) {
    fs::create_directories(p.parent_path());
    // Opening this way truncates, so earlier content is replaced.
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace bbtest
