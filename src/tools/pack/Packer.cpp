#include "tools/pack/Packer.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "platform/engine/assets/AssetBundle.h"
#include "platform/engine/assets/AssetBundleManifest.h"
#include "resources/EResPlatform.h"
#include "resources/EncryptUtil.h"
#include "resources/FileUtil.h"
#include "resources/ManifestSigner.h"
#include "resources/ResUtil.h"
#include "resources/VersionData.h"

namespace tools {
namespace fs = std::filesystem;
using resources::AssetInfo;
using resources::Bytes;
using resources::FileUtil;
using resources::ManifestInfo;

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool IsBundled(const std::string& rel, const std::string& ext) {
    if (ext == ".png" || ext == ".prefab") return true;
    return ext == ".json" && rel.rfind("ui/", 0) == 0;
}

engine::AssetKind KindOf(const std::string& ext) {
    if (ext == ".png") return engine::AssetKind::Picture;
    return engine::AssetKind::Layout;
}

struct BundleSrc {
    std::vector<std::pair<std::string, fs::path>> assets;  // name, file
    std::vector<std::string> paths;
};

bool Write(const fs::path& p, const Bytes& b, PackResult& r) {
    if (auto w = FileUtil::ReplaceFile(p.string(), b); !w) {
        r.ok = false;
        r.error = w.error;
        return false;
    }
    return true;
}

AssetInfo Entry(const std::string& sub, const std::string& suffix, const Bytes& b, std::vector<std::string> paths = {}) {
    AssetInfo a;
    a._subPath = sub;
    a._suffix = suffix;
    a._md5 = resources::EncryptUtil::Bytes2MD5(b);
    a._length = static_cast<int64_t>(b.size());
    a._createDate = 0;
    a._filePathList = std::move(paths);
    return a;
}

bool SaveManifest(const fs::path& p, const ManifestInfo& m, const PackOptions& o, PackResult& r) {
    auto bytes = resources::ResUtil::GetBytesFromManifest(m);
    if (!bytes || !Write(p, *bytes, r)) return false;
    if (o.signKeyPem.empty()) return true;
    auto sig = resources::ManifestSigner::Sign(o.signKeyPem, *bytes);
    if (!sig) {
        r.ok = false;
        r.error = "the signing key is not an Ed25519 private key";
        return false;
    }
    return Write(p.string() + resources::ManifestSigner::SIGNATURE_SUFFIX, *sig, r);
}

}  // namespace

PackResult Pack(const PackOptions& o) {
    PackResult r;
    auto fail = [&](std::string e) {
        r.ok = false;
        r.error = std::move(e);
        return r;
    };
    std::error_code ec;
    if (!fs::is_directory(o.src, ec)) return fail("no such folder: " + o.src);
    uint8_t rv = 0;
    std::string err;
    if (!resources::VersionData::TryParseByte(o.resVersion, rv, err)) return fail("resource version must be 0..255");
    if (o.appVersion.empty() || !std::regex_match(o.appVersion, std::regex(R"(\d+(\.\d+)*)")))
        return fail("application version must be dotted decimal");
    if (resources::ParseResPlatform(o.platform) == resources::EResPlatform::unknown && o.platform != "unknown")
        return fail("unknown platform " + o.platform);

    fs::path platformDir = fs::path(o.out) / o.platform;
    fs::path dest = o.packaged ? platformDir : platformDir / o.appVersion / std::to_string(rv);
    r.dest = dest.string();

    ManifestInfo manifest;
    manifest.appVersion = o.appVersion;
    manifest.version = std::to_string(rv);

    // Gather files in a stable order; skip hidden files and packed output of a platform.
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(o.src, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it.depth() == 0 && it->is_directory() && resources::ParseResPlatform(name) != resources::EResPlatform::unknown) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());

    std::map<std::string, BundleSrc> bundles;
    for (const auto& f : files) {
        std::string rel = fs::relative(f, o.src).generic_string();
        std::string ext = f.extension().string();
        if (IsBundled(rel, Lower(ext))) {
            std::string dir = Lower(fs::path(rel).parent_path().generic_string());
            if (dir.empty()) dir = "root";
            auto& b = bundles[dir];
            std::string stem = f.stem().string();
            b.assets.emplace_back(stem, f);
            b.paths.push_back(Lower(dir + "/" + stem));
            continue;
        }
        Bytes bytes;
        if (auto rd = FileUtil::ReadBytes(f.string(), bytes); !rd) return fail(rd.error);
        std::string sub = ext.empty() ? rel : rel.substr(0, rel.size() - ext.size());
        if (!resources::ResUtil::IsSafeSubPath(sub)) return fail("unusable file name " + rel);
        if (manifest.assetDic.Contains(sub)) return fail("two files share the sub-path " + sub);
        if (!Write(dest / (sub + ext), bytes, r)) return r;
        manifest.assetDic.Set(sub, Entry(sub, ext, bytes));
        ++r.files;
    }

    // Asset path -> bundle, for dependencies between layouts and pictures.
    std::map<std::string, std::string> owner;
    for (auto& [dir, b] : bundles) {
        owner[dir] = dir;
        for (auto& p : b.paths) owner[p] = dir;
    }
    engine::AssetBundleManifest index;
    static const std::regex strRe("\"([A-Za-z0-9_./-]+)\"");
    for (auto& [dir, b] : bundles) {
        engine::AssetBundleWriter w;
        std::set<std::string> deps;
        for (auto& [name, file] : b.assets) {
            Bytes bytes;
            if (auto rd = FileUtil::ReadBytes(file.string(), bytes); !rd) return fail(rd.error);
            std::string ext = Lower(file.extension().string());
            if (KindOf(ext) == engine::AssetKind::Layout) {
                std::string text(bytes.begin(), bytes.end());
                for (auto m = std::sregex_iterator(text.begin(), text.end(), strRe); m != std::sregex_iterator(); ++m) {
                    std::string s = Lower((*m)[1].str());
                    if (auto it = owner.find(s); it != owner.end() && it->second != dir) deps.insert(it->second + ".ab");
                    if (auto dot = s.rfind('.'); dot != std::string::npos)
                        if (auto it = owner.find(s.substr(0, dot)); it != owner.end() && it->second != dir)
                            deps.insert(it->second + ".ab");
                }
            }
            if (!w.Add(name, KindOf(ext), std::move(bytes))) return fail("two assets named " + name + " in " + dir);
        }
        if (manifest.assetDic.Contains(dir)) return fail("two files share the sub-path " + dir);
        Bytes bytes = w.Build();
        if (!Write(dest / (dir + ".ab"), bytes, r)) return r;
        std::vector<std::string> paths = b.paths;
        paths.insert(paths.begin(), dir);
        manifest.assetDic.Set(dir, Entry(dir, ".ab", bytes, paths));
        index.SetDependencies(dir + ".ab", std::vector<std::string>(deps.begin(), deps.end()));
        ++r.bundles;
    }
    Bytes indexBytes = index.ToBundleBytes();
    std::string indexName = std::to_string(rv);
    if (manifest.assetDic.Contains(indexName)) return fail("the sub-path " + indexName + " is the bundle index's name");
    if (!Write(dest / indexName, indexBytes, r)) return r;
    manifest.assetDic.Set(indexName, Entry(indexName, "", indexBytes));

    ManifestInfo models;
    models.appVersion = o.appVersion;
    models.version = std::to_string(rv);
    if (!o.modelsDir.empty()) {
        if (!fs::is_directory(o.modelsDir, ec)) return fail("no such folder: " + o.modelsDir);
        std::vector<fs::path> mfiles;
        for (auto& e : fs::recursive_directory_iterator(o.modelsDir, ec))
            if (e.is_regular_file() && e.path().filename().string()[0] != '.') mfiles.push_back(e.path());
        std::sort(mfiles.begin(), mfiles.end());
        for (auto& f : mfiles) {
            std::string rel = fs::relative(f, o.modelsDir).generic_string();
            std::string ext = f.extension().string();
            std::string sub = Lower(rel.substr(0, rel.size() - ext.size()));
            Bytes bytes;
            if (auto rd = FileUtil::ReadBytes(f.string(), bytes); !rd) return fail(rd.error);
            if (!engine::AssetBundle::LooksLikeBundle(bytes)) {
                engine::AssetBundleWriter w;
                w.Add(f.stem().string(), engine::AssetKind::Raw, std::move(bytes));
                bytes = w.Build();
            }
            if (!resources::ResUtil::IsSafeSubPath(sub) || models.assetDic.Contains(sub)) return fail("unusable model name " + rel);
            if (!Write(dest / (sub + ".ab"), bytes, r)) return r;
            models.assetDic.Set(sub, Entry(sub, ".ab", bytes, {sub}));
            ++r.models;
        }
    }
    if (!SaveManifest(dest / resources::ResUtil::MANIFESTNAME, manifest, o, r)) return r;
    if (!SaveManifest(dest / resources::ResUtil::MODELMANIFESTNAME, models, o, r)) return r;
    if (!o.packaged) {
        std::string v = "app_version:" + o.appVersion + "\r\nres_version:" + std::to_string(rv) + "\r\nverify:" +
                        (o.verifyOff ? "1" : "0") + "\r\n";
        if (!Write(platformDir / resources::ResUtil::VERSION, Bytes(v.begin(), v.end()), r)) return r;
    }
    return r;
}

bool ShowManifest(const std::string& path, std::string& out) {
    Bytes b;
    if (auto rd = FileUtil::ReadBytes(path, b); !rd) {
        out = rd.error;
        return false;
    }
    try {
        auto m = resources::ResUtil::ParseManifest(b.data(), b.size());
        out = "appVersion: " + m.appVersion + "\nversion: " + m.version + "\nentries: " + std::to_string(m.assetDic.size()) + "\n";
        m.assetDic.ForEach([&](const std::string&, const AssetInfo& a) {
            out += a._subPath + a._suffix + "  " + std::to_string(a._length) + " bytes  " + a._md5;
            for (size_t i = 0; i < a._filePathList.size(); ++i) out += (i ? ", " : "  [") + a._filePathList[i];
            if (!a._filePathList.empty()) out += "]";
            out += "\n";
        });
        return true;
    } catch (const std::exception& e) {
        out = std::string("not a manifest: ") + e.what();
        return false;
    }
}

}  // namespace tools
