/*
 * Turns a folder of resources into a release for the update server or into packaged data, and
 * gives the text form of a manifest. Pack checks the options, gathers the source files in sorted
 * order and sends each down one of two paths: pictures and layouts collect per folder into
 * bundles, other files are copied as they are. Both paths write into a hidden stage folder and add
 * entries to one manifest, whose sub-paths must be unique. The bundle index, the models and the
 * manifests follow, and only then is the stage moved into place. One PackResult passes through the
 * helpers and collects notes and errors.
 */
#include "tools/pack/Packer.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// The lambda takes an unsigned char because tolower is undefined for negative values, which a byte
// of a UTF-8 name can be where char is signed.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// `ext` has to come in lower case, while `rel` is matched as it stands. rfind from position 0 is a
// prefix test: ui/home/main.json is bundled, data/ui/main.json is copied as a plain file.
bool IsBundled(const std::string& rel, const std::string& ext) {
    if (ext == ".png" || ext == ".prefab") return true;
    return ext == ".json" && rel.rfind("ui/", 0) == 0;
}

// Whatever is not .png counts as a layout, which holds because Pack asks only about files that
// IsBundled let through. A new bundled extension needs its own case here, or Pack scans it as text
// for dependencies.
engine::AssetKind KindOf(const std::string& ext) {
    if (ext == ".png") return engine::AssetKind::Picture;
    return engine::AssetKind::Layout;
}

struct BundleSrc {
    // The name keeps the case of the file name; `paths` lists the same files in the same order, in
    // lower case and with the folder in front.
    std::vector<std::pair<std::string, fs::path>> assets;  // name, file
    std::vector<std::string> paths;
};

// On failure the error is already in `r`, so the caller can return at once.
bool Write(const fs::path& p, const Bytes& b, PackResult& r) {
    if (auto w = FileUtil::ReplaceFile(p.string(), b); !w) {
        r.ok = false;
        r.error = w.error;
        return false;
    }
    return true;
}

// Length and MD5 are taken from `b`, so it must be the final content, exactly as written to disk.
// The date stays 0, which keeps the time of the build out of the manifest.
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
    // Signs the very bytes written above; the signature is for the file's content, so any later
    // change to the manifest needs a new one.
    auto sig = resources::ManifestSigner::Sign(o.signKeyPem, *bytes);
    if (!sig) {
        r.ok = false;
        r.error = "the signing key is not an Ed25519 private key";
        return false;
    }
    return Write(p.string() + resources::ManifestSigner::SIGNATURE_SUFFIX, *sig, r);
}

std::string Quoted(const fs::path& p) { return "\"" + p.generic_string() + "\""; }

// The regular files below `root`, sorted. Hidden names, links to folders and links to nothing
// are skipped with a note; at the top of a resource folder (`resourceRoot`), so are the
// platform folders of packed output. A link loop or an unreadable entry fails with its path.
bool GatherFiles(const fs::path& root, std::vector<fs::path>& files, PackResult& r, bool resourceRoot = true) {
    auto fail = [&](std::string e) {
        r.ok = false;
        r.error = std::move(e);
        return false;
    };
    std::error_code ec;
    fs::recursive_directory_iterator it(root, ec), end;
    if (ec) return fail("cannot read the folder " + Quoted(root) + ": " + ec.message());
    for (; it != end; it.increment(ec)) {
        if (ec) return fail("cannot read the folder " + Quoted(it->path().parent_path()) + ": " + ec.message());
        const fs::path& path = it->path();
        const std::string rel = path.lexically_relative(root).generic_string();
        const std::string name = path.filename().string();
        std::error_code lec, sec;
        // symlink_status describes the entry itself, status what it leads to. Both are needed: a
        // link to a file counts as a file, but a link to a folder must be told from a real folder.
        const fs::file_status link = it->symlink_status(lec);
        const fs::file_status target = it->status(sec);
        if (sec == std::errc::too_many_symbolic_link_levels)
            return fail("symbolic link loop at " + Quoted(path) + ": it leads back to itself, so it names no file");
        // A missing target is let through, because it means a link to nothing, which is noted and
        // skipped below.
        if (lec || (sec && sec != std::errc::no_such_file_or_directory))
            return fail("cannot read " + Quoted(path) + ": " + (lec ? lec : sec).message());
        const bool isDir = fs::is_directory(target);
        if (name.empty() || name[0] == '.') {
            r.notes.push_back("skipped " + Quoted(rel) + (isDir ? " and everything in it" : "") +
                              ": names starting with \".\" (\"..\" included) are hidden and are not published");
            // Without this the walk would enter the hidden folder and collect its files, whose own
            // names need not start with a dot.
            if (isDir) it.disable_recursion_pending();
            continue;
        }
        if (fs::is_symlink(link) && !fs::exists(target)) {
            r.notes.push_back("skipped " + Quoted(rel) + ": a symbolic link to nothing");
            continue;
        }
        // The iterator does not follow links to folders by default, so there is no recursion to
        // switch off here.
        if (isDir && fs::is_symlink(link)) {
            r.notes.push_back("skipped " + Quoted(rel) + ": a symbolic link to a folder (folders are packed where they are)");
            continue;
        }
        // Depth 0 limits this to the top level: a folder with a platform's name further down, say
        // below ui/, is packed like the rest.
        if (resourceRoot && it.depth() == 0 && isDir && resources::ParseResPlatform(name) != resources::EResPlatform::unknown) {
            r.notes.push_back("skipped " + Quoted(rel) + ": a platform folder holds packed output, not resources");
            it.disable_recursion_pending();
            continue;
        }
        // `target` is the state behind a link, so a link to a file is packed under the link's own
        // name. Real folders are not listed themselves; the walk goes on into them.
        if (fs::is_regular_file(target)) files.push_back(path);
    }
    // A failed increment turns the iterator into the end, so the loop simply stops. This check
    // tells a broken walk from a finished one.
    if (ec) return fail("cannot read the folder " + Quoted(root) + ": " + ec.message());
    // Directory order depends on the file system; sorting gives the assets in a bundle the same
    // order on each run.
    std::sort(files.begin(), files.end());
    return true;
}

// A hidden folder beside the release's place, removed unless moved into place.
class Stage {
public:
    explicit Stage(fs::path dest) : _dest(std::move(dest)) {}
    // An empty path means that nothing was created or that the folder has moved to its place. The
    // error code keeps a failed removal from throwing out of the destructor.
    ~Stage() {
        std::error_code ec;
        if (!_path.empty()) fs::remove_all(_path, ec);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // fills it.
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    const fs::path& path() const { return _path; }

    // Must succeed before path() is used. The stage lies in the parent folder of `_dest`, so that
    // the later move is a plain rename; for a release folder 7 its name is .7.building- and six
    // characters chosen by mkdtemp.
    bool Create(PackResult& r) {
        std::error_code ec;
        fs::create_directories(_dest.parent_path(), ec);
        std::string tmpl = (_dest.parent_path() / ("." + _dest.filename().string() + ".building-XXXXXX")).string();
        if (!::mkdtemp(tmpl.data())) {
            r.ok = false;
            r.error = "cannot make a folder beside " + Quoted(_dest) + ": " + std::strerror(errno);
            return false;
        }
        // mkdtemp has replaced the X characters in `tmpl` itself, so it now holds the real name.
        _path = tmpl;
        // mkdtemp makes the folder the owner's alone; the release is read by the web server too.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // With a umask of 022 this gives 0777 & ~022 = 0755.
        fs::permissions(_path, static_cast<fs::perms>(0777 & ~mask), ec);
        return true;
    }

    // Puts the stage where the release goes. `whole`: the release folder is replaced as a whole;
    // else each entry of the stage replaces the entry of that name (the packaged layout shares its
    // folder with whatever else is there). What is replaced goes only once the new entry can take
    // its place, and comes back if it cannot.
    bool MoveIntoPlace(bool whole, PackResult& r) {
        std::error_code ec;
        if (whole) {
            if (!Swap(_path, _dest, r)) return false;
            // The stage is now the release itself, so the destructor must have nothing left to
            // remove.
            _path.clear();
            return true;
        }
        fs::create_directories(_dest, ec);
        std::vector<fs::path> entries;
        // The entries are listed before the first one moves, because renaming them out of the
        // folder during the walk could disturb the iteration.
        for (fs::directory_iterator it(_path, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
        if (ec) return Fail(r, "cannot read " + Quoted(_path) + ": " + ec.message());
        for (const auto& e : entries)
            if (!Swap(e, _dest / e.filename(), r)) return false;
        // `_path` stays set here: only the entries have moved, and the destructor removes the
        // emptied stage folder.
        return true;
    }

private:
    // Moves `from` to `to` in up to three steps: the earlier entry goes aside under a hidden name,
    // the new one is renamed into place, and the earlier one is deleted last.
    static bool Swap(const fs::path& from, const fs::path& to, PackResult& r) {
        std::error_code ec;
        fs::path old;
        // symlink_status also sees a link whose target is gone, which plain exists would take for
        // a free name.
        if (fs::exists(fs::symlink_status(to, ec))) {
            std::string tmpl = (to.parent_path() / ("." + to.filename().string() + ".old-XXXXXX")).string();
            if (!::mkdtemp(tmpl.data())) return Fail(r, "cannot make a folder beside " + Quoted(to) + ": " + std::strerror(errno));
            old = tmpl;
            // mkdtemp served to find an unused name. The empty folder itself has to go, since a
            // file cannot be renamed onto a folder.
            fs::remove(old, ec);
            fs::rename(to, old, ec);
            if (ec) return Fail(r, "cannot move the earlier " + Quoted(to) + " aside: " + ec.message());
        }
        fs::rename(from, to, ec);
        if (ec) {
            std::error_code back;
            // The way back has its own error code, so that the message below still tells why the
            // move failed.
            if (!old.empty()) fs::rename(old, to, back);
            return Fail(r, "cannot move the new " + Quoted(to) + " into place: " + ec.message());
        }
        if (!old.empty()) fs::remove_all(old, ec);
        return true;
    }
    static bool Fail(PackResult& r, std::string e) {
        r.ok = false;
        r.error = std::move(e);
        return false;
    }
    fs::path _dest, _path;
};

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
    // regex_match tests the whole text: 1 and 1.2.3 pass, while 1. and v1 do not. The version
    // becomes a folder name below, so a slash must not get through.
    if (o.appVersion.empty() || !std::regex_match(o.appVersion, std::regex(R"(\d+(\.\d+)*)")))
        return fail("application version must be dotted decimal");
    // The parser's answer for a name it does not know is also a platform of its own, so the
    // literal name has to be accepted separately.
    if (resources::ParseResPlatform(o.platform) == resources::EResPlatform::unknown && o.platform != "unknown")
        return fail("unknown platform " + o.platform);

    fs::path platformDir = fs::path(o.out) / o.platform;
    // For version 1.2, resources 7 and platform android this is OUT/android/1.2/7, or OUT/android
    // when packaged.
    fs::path dest = o.packaged ? platformDir : platformDir / o.appVersion / std::to_string(rv);
    r.dest = dest.string();

    ManifestInfo manifest;
    manifest.appVersion = o.appVersion;
    manifest.version = std::to_string(rv);

    // Gather files in a stable order; skip hidden names and packed output of a platform.
    std::vector<fs::path> files;
    if (!GatherFiles(o.src, files, r)) return r;
    if (!o.modelsDir.empty() && !fs::is_directory(o.modelsDir, ec)) return fail("no such folder: " + o.modelsDir);

    // Everything is written into `stage` and moved to `dest` when whole.
    Stage staging(dest);
    // From here on each early return leaves the half-built folder to the destructor of `staging`.
    if (!staging.Create(r)) return r;
    const fs::path& stage = staging.path();

    std::map<std::string, BundleSrc> bundles;
    for (const auto& f : files) {
        std::string rel = f.lexically_relative(o.src).generic_string();
        std::string ext = f.extension().string();
        if (IsBundled(rel, Lower(ext))) {
            // ui/Home/Icon.png goes into bundle ui/home as asset Icon with the path ui/home/icon.
            // Folders that differ only in case therefore share a bundle, and files at the top
            // level go into root.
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
        // The manifest is keyed without the extension, so a.txt and a.bin in one folder collide
        // and fail the build.
        if (manifest.assetDic.Contains(sub)) return fail("two files share the sub-path " + sub);
        if (!Write(stage / (sub + ext), bytes, r)) return r;
        manifest.assetDic.Set(sub, Entry(sub, ext, bytes));
        ++r.files;
    }

    // Asset path -> bundle, for dependencies between layouts and pictures.
    std::map<std::string, std::string> owner;
    // This has to be complete before the scan below, as a layout may name a bundle that comes
    // later in the map. If ui/home.png and a folder ui/home with assets both exist, the folder
    // keeps the key, because ui sorts before ui/home and is overwritten.
    for (auto& [dir, b] : bundles) {
        owner[dir] = dir;
        for (auto& p : b.paths) owner[p] = dir;
    }
    engine::AssetBundleManifest index;
    // Layouts are searched as text, not parsed: each quoted run of these characters, key or value,
    // is a candidate, and only those found in `owner` count.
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
                    // The name may carry an extension: ui/common/Button.png is unknown as it
                    // stands, but without .png it leads to ui/common and adds ui/common.ab. The
                    // set keeps a bundle once however often it is named.
                    if (auto dot = s.rfind('.'); dot != std::string::npos)
                        if (auto it = owner.find(s.substr(0, dot)); it != owner.end() && it->second != dir)
                            deps.insert(it->second + ".ab");
                }
            }
            // Assets are named by stem, so icon.png and icon.prefab in one folder end up with the
            // same name.
            if (!w.Add(name, KindOf(ext), std::move(bytes))) return fail("two assets named " + name + " in " + dir);
        }
        // Bundles and plain files share one set of sub-paths: data.txt beside a folder data with
        // pictures in it stops here.
        if (manifest.assetDic.Contains(dir)) return fail("two files share the sub-path " + dir);
        Bytes bytes = w.Build();
        if (!Write(stage / (dir + ".ab"), bytes, r)) return r;
        std::vector<std::string> paths = b.paths;
        paths.insert(paths.begin(), dir);
        manifest.assetDic.Set(dir, Entry(dir, ".ab", bytes, paths));
        index.SetDependencies(dir + ".ab", std::vector<std::string>(deps.begin(), deps.end()));
        ++r.bundles;
    }
    Bytes indexBytes = index.ToBundleBytes();
    std::string indexName = std::to_string(rv);
    // For resource version 7 the index is a file named 7 without a suffix, so a 7.txt at the top
    // of the source folder would claim the same sub-path.
    if (manifest.assetDic.Contains(indexName)) return fail("the sub-path " + indexName + " is the bundle index's name");
    if (!Write(stage / indexName, indexBytes, r)) return r;
    manifest.assetDic.Set(indexName, Entry(indexName, "", indexBytes));

    // Without a models folder this manifest stays empty but is still written.
    ManifestInfo models;
    models.appVersion = o.appVersion;
    models.version = std::to_string(rv);
    if (!o.modelsDir.empty()) {
        std::vector<fs::path> mfiles;
        // The last argument lets a models folder have a platform's name at its top level.
        if (!GatherFiles(o.modelsDir, mfiles, r, false)) return r;
        for (auto& f : mfiles) {
            std::string rel = f.lexically_relative(o.modelsDir).generic_string();
            std::string ext = f.extension().string();
            std::string sub = Lower(rel.substr(0, rel.size() - ext.size()));
            Bytes bytes;
            if (auto rd = FileUtil::ReadBytes(f.string(), bytes); !rd) return fail(rd.error);
            // A file that already is a bundle goes in unchanged; another becomes the single raw
            // asset of a new bundle.
            if (!engine::AssetBundle::LooksLikeBundle(bytes)) {
                engine::AssetBundleWriter w;
                w.Add(f.stem().string(), engine::AssetKind::Raw, std::move(bytes));
                bytes = w.Build();
            }
            // Lower case and the dropped extension can bring two files to one sub-path, such as
            // Car.obj and car.fbx.
            if (!resources::ResUtil::IsSafeSubPath(sub) || models.assetDic.Contains(sub)) return fail("unusable model name " + rel);
            if (!Write(stage / (sub + ".ab"), bytes, r)) return r;
            models.assetDic.Set(sub, Entry(sub, ".ab", bytes, {sub}));
            ++r.models;
        }
    }
    if (!SaveManifest(stage / resources::ResUtil::MANIFESTNAME, manifest, o, r)) return r;
    if (!SaveManifest(stage / resources::ResUtil::MODELMANIFESTNAME, models, o, r)) return r;
    if (!staging.MoveIntoPlace(!o.packaged, r)) return r;
    // The version file announces the release to the apps: only once the release is there.
    if (!o.packaged) {
        // The verify field is inverted: 1 means verification is off. The file goes beside the
        // version folders, outside the stage, and is written directly.
        std::string v = "app_version:" + o.appVersion + "\r\nres_version:" + std::to_string(rv) + "\r\nverify:" +
                        (o.verifyOff ? "1" : "0") + "\r\n";
        if (!Write(platformDir / resources::ResUtil::VERSION, Bytes(v.begin(), v.end()), r)) return r;
        if (o.signKeyPem.empty())
            r.warnings.push_back("no --sign-key: the manifests are not signed, so an app that checks signatures will not "
                                 "take this release as a hot update");
    }
    return r;
}

// On failure `out` holds only the error, without a line end. An exception from parsing replaces
// whatever text was there.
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
            // The first path opens the bracket and later ones follow a comma, giving [ui/home,
            // ui/home/icon]; an entry without paths gets no bracket.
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
