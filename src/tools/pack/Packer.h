#pragma once
// Packer: builds what the update server serves (or the packaged data) from a folder of
// resources.
//
//   Bundles  every directory's layouts (.json under ui/, .prefab) and pictures (.png) become one
//            bundle "<dir>.ab" (lower case); assets are named after the file without extension;
//            the asset paths listed in the manifest are "<dir>/<name>" and "<dir>" (sprites are
//            found by their folder). A layout that names an asset path of another bundle
//            depends on that bundle.
//   Files    everything else is published as it is: sub-path = path without extension, suffix =
//            the extension.
//   Index    the bundle index, a bundle named after the resource version (listed in the manifest).
//   Output   server layout: OUT/<platform>/version.txt and OUT/<platform>/<A>/<R>/{manifest.bin,
//            model_manifest.bin, <sub-path><suffix>...}; packaged layout (packaged = true):
//            OUT/<platform>/{manifest.bin, ...}. With a private key, "<manifest>.sig" beside each
//            manifest (Ed25519).
//   Whole    the release is built in a hidden folder beside its place and moved there only when
//            every file is in (an earlier release of the same versions is replaced as a whole);
//            a failure leaves nothing behind. version.txt is written last.
//   Skipped  hidden names (starting with "."), symbolic links to folders and links to nothing
//            are not packed; each is named in `notes`. A symbolic link loop, an unreadable file
//            or folder fails the build with its path.
#include <string>
#include <vector>

namespace tools {

struct PackOptions {
    std::string src, out;
    std::string appVersion, resVersion;
    std::string platform = "android";
    bool verifyOff = false;
    std::string modelsDir;
    std::string signKeyPem;  // private key text; empty: no signatures
    bool packaged = false;
};

struct PackResult {
    bool ok = true;
    std::string error;
    std::vector<std::string> notes;     // what was skipped, and why
    std::vector<std::string> warnings;  // a release that works, with a limit to know of
    int files = 0, bundles = 0, models = 0;
    std::string dest;  // the folder that holds the manifest
};

PackResult Pack(const PackOptions& options);
// The text `botblocks-pack show` prints for a manifest file; error text on failure.
bool ShowManifest(const std::string& path, std::string& out);

}  // namespace tools
