#pragma once

namespace resources {

// Stage shown by the update view.
enum class DownloadState {
    None = 0,
    Decompress = 1,
    CheckNetwork = 2,
    GetVersionInfo = 3,
    CheckUpdate = 4,
    NeedUpdate = 5,
    Downloading = 6,
    UpdateFail = 7
};

}  // namespace resources
