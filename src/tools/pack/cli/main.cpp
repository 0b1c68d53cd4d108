// botblocks-pack: builds resource bundles, the bundle index, the manifests and the version file
// for the update server (or the packaged data), prints manifests, and makes signing keys.
#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <sstream>

#include "resources/ManifestSigner.h"
#include "tools/pack/Packer.h"

int main(int argc, char** argv) {
    CLI::App app{"botblocks-pack: resource bundles, manifests and version files"};
    app.require_subcommand(1);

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

    CLI11_PARSE(app, argc, argv);

    if (*build) {
        if (!keyFile.empty()) {
            std::ifstream f(keyFile);
            if (!f) {
                std::cerr << "cannot read " << keyFile << "\n";
                return 1;
            }
            std::stringstream ss;
            ss << f.rdbuf();
            o.signKeyPem = ss.str();
        }
        auto r = tools::Pack(o);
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
        if (!ok) std::cerr << "\n";
        return ok ? 0 : 1;
    }
    if (*keygen) {
        std::string pem, pub;
        if (!resources::ManifestSigner::GenerateKey(pem, pub)) {
            std::cerr << "cannot make a key\n";
            return 1;
        }
        std::ofstream f(keyOut, std::ios::binary | std::ios::trunc);
        f << pem;
        f.close();
        if (!f) {
            std::cerr << "cannot write " << keyOut << "\n";
            return 1;
        }
        std::filesystem::permissions(keyOut, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        std::cout << pub << "\n";
        return 0;
    }
    return 0;
}
