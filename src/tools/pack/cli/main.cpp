// botblocks-pack: builds resource bundles, the bundle index, the manifests and the version file
// for the update server (or the packaged data), prints manifests, and makes signing keys.
#include <CLI/CLI.hpp>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/engine/core/AppVersion.h"
#include "resources/ManifestSigner.h"
#include "tools/pack/Packer.h"

int main(int argc, char** argv) {
    CLI::App app{"botblocks-pack: resource bundles, manifests and version files"};
    app.set_version_flag("--version", std::string("botblocks-pack ") + engine::PACKAGED_APP_VERSION);
    app.require_subcommand(1);

    // The options write into these variables during parse, so they are declared outside the
    // branches that use them.
    tools::PackOptions o;
    std::string keyFile;
    auto* build = app.add_subcommand("build", "build bundles, manifests and version.txt from SRC into OUT");
    build->add_option("SRC", o.src, "folder of resources")->required();
    build->add_option("OUT", o.out, "output folder")->required();
    build->add_option("--app-version", o.appVersion, "application version (dotted)")->required();
    build->add_option("--res-version", o.resVersion, "resource version (0..255)")->required();
    build->add_option("--platform", o.platform, "platform directory")->default_val("android");
    build->add_flag("--verify-off", o.verifyOff, "switch download verification off in version.txt");
    build->add_option("--models", o.modelsDir, "folder of downloadable models");
    build->add_option("--sign-key", keyFile, "Ed25519 private key (PEM) to sign the manifests with");
    build->add_flag("--packaged", o.packaged, "write the packaged-data layout (OUT/<platform>/...)");

    std::string showFile;
    auto* show = app.add_subcommand("show", "print a manifest");
    show->add_option("FILE", showFile, "manifest file")->required();

    std::string keyOut;
    auto* keygen = app.add_subcommand("keygen", "write a new private key and print its public key");
    keygen->add_option("KEYFILE", keyOut, "where the private key (PEM) goes")->required();

    // Exit codes: 0 done, 1 bad input (or output that cannot be written), 2 bad usage.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version requests arrive here as exceptions as well; app.exit prints them and
        // answers 0. Any other parse error becomes 2, whatever code CLI11 gives it.
        return app.exit(e) == 0 ? 0 : 2;
    }

    // A subcommand converts to true once it was parsed, so just the branch of the chosen command
    // runs.
    if (*build) {
        if (!keyFile.empty()) {
            std::ifstream f(keyFile);
            if (!f) {
                std::cerr << "cannot read " << keyFile << "\n";
                return 1;
            }
            // Pack expects the text of the key, not its path, so the whole file is read here.
            std::stringstream ss;
            ss << f.rdbuf();
            o.signKeyPem = ss.str();
        }
        auto r = tools::Pack(o);
        // Notes and warnings come before the check of `ok`, so a failed build also tells what it
        // had skipped. They go to the error stream, which leaves standard output to the summary
        // line.
        for (const auto& note : r.notes) std::cerr << "botblocks-pack: note: " << note << "\n";
        for (const auto& warning : r.warnings) std::cerr << "botblocks-pack: warning: " << warning << "\n";
        if (!r.ok) {
            std::cerr << "botblocks-pack: " << r.error << "\n";
            return 1;
        }
        std::cout << r.dest << ": " << r.files << " files, " << r.bundles << " bundles, " << r.models << " models\n";
        return 0;
    }
    if (*show) {
        std::string text;
        bool ok = tools::ShowManifest(showFile, text);
        (ok ? std::cout : std::cerr) << text;
        // Error text from ShowManifest lacks a line end, while a printed manifest brings its own.
        if (!ok) std::cerr << "\n";
        return ok ? 0 : 1;
    }
    if (*keygen) {
        std::string pem, pub;
        if (!resources::ManifestSigner::GenerateKey(pem, pub)) {
            std::cerr << "cannot make a key\n";
            return 1;
        }
        // The key is readable by its owner only from the start, and an existing key (the one the
        // installed applications trust) is never replaced.
        int fd = ::open(keyOut.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            std::cerr << "cannot write " << keyOut << ": " << std::strerror(errno)
                      << (errno == EEXIST ? " (an existing key is not replaced)" : "") << "\n";
            return 1;
        }
        const char* p = pem.data();
        size_t left = pem.size();
        // write may take only part of the data: if 60 of 100 bytes go out, the pointer moves on by
        // 60 and 40 remain. An interrupted call is repeated; any other failure leaves the loop
        // with `left` above 0, which the check below relies on.
        while (left > 0) {
            ssize_t n = ::write(fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            p += n;
            left -= static_cast<size_t>(n);
        }
        // close stands first so that it runs even when bytes are left over. It can also report a
        // write error that showed up late.
        if (::close(fd) != 0 || left > 0) {
            // The incomplete file is removed too; if it stayed, O_EXCL would refuse the next
            // attempt at the same path.
            std::cerr << "cannot write " << keyOut << "\n";
            ::unlink(keyOut.c_str());
            return 1;
        }
        // Only the public key is printed, and only after the private key has been written in full.
        std::cout << pub << "\n";
        return 0;
    }
    return 0;
}
