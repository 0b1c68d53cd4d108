#pragma once
// Keys and default names of the block-programming screen.
namespace program {

struct ScratchConstants {
    static constexpr const char* SCRATCH_LAST_SAVED_FILE_NAME_KEY = "SCRATCH_LAST_SAVED_FILE_NAME_KEY";
    static constexpr const char* SCRATCH_LAST_DOWNLOAD_FILE_NAME_KEY = "SCRATCH_LAST_DOWNLOAD_FILE_NAME_KEY";
    static constexpr const char* SCRATCH_DEFAULT_SAVE_FILE_NAME = "Program";
    static constexpr const char* SCRATCH_DEFAULT_DOWNLOAD_FILE_NAME = "Program";
};

}  // namespace program
