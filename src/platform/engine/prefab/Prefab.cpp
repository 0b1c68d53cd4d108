/*
 * Turns UI layouts in JSON into live element trees, and live trees back into JSON. Text goes
 * through Parse, which checks nesting, syntax and shape, and later through Instantiate; a copy of
 * live elements skips the text and goes from Save straight to InstantiateJson. Writer and Reader
 * are two directions of one archive interface, so a component's single transfer routine serves
 * both. References inside the tree travel as paths; during a copy, outside objects and pictures
 * travel as indexes into an ExtTable. Reader only queues references, and InstantiateJson runs the
 * queue once the whole tree exists.
 */
#include "platform/engine/prefab/Prefab.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "platform/engine/core/Console.h"
#include "platform/engine/assets/AssetSource.h"
#include "platform/engine/prefab/ComponentRegistry.h"
#include "platform/engine/render/Sprite.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/RectTransform.h"

namespace engine {

using json = nlohmann::json;

namespace {

// Objects a copy refers to outside the copied tree, and pictures without a path.
struct ExtTable {
    // Not owned. A saved tree refers to entries by position, so they must keep their order while
    // that tree is in use.
    std::vector<GameObject*> objects;
    // Shared ownership keeps the pictures alive until the copies are made. With a table present
    // Writer puts every non-null picture here, even one that has a path, so a copy reuses it
    // without another load.
    std::vector<std::shared_ptr<Sprite>> sprites;
};

// Typed reads that never throw: a value of the wrong kind counts as absent.
std::string StrOr(const json& e, const char* key, const std::string& def) {
    auto it = e.find(key);
    return it != e.end() && it->is_string() ? it->get<std::string>() : def;
}
bool BoolOr(const json& e, const char* key, bool def) {
    auto it = e.find(key);
    return it != e.end() && it->is_boolean() ? it->get<bool>() : def;
}
int ToInt(const json& v) {
    // The range tests must come before the cast, as casting an out-of-range double to int is
    // undefined. 3.9 becomes 3, -3.9 becomes -3 and 5e9 becomes INT32_MAX.
    double d = v.get<double>();
    if (!(d >= -2147483648.0)) return d != d ? 0 : INT32_MIN;  // NaN reads as 0
    if (d > 2147483647.0) return INT32_MAX;
    return static_cast<int>(d);
}
float ToFloat(const json& v) {
    double d = v.get<double>();
    // The limit lies a little under the largest float (about 3.4e38), so 1e300 becomes 3.0e38 and
    // the cast below stays in range.
    if (d > 3.0e38) return 3.0e38f;
    if (d < -3.0e38) return -3.0e38f;
    return static_cast<float>(d);
}
int IntOr(const json& e, const char* key, int def) {
    auto it = e.find(key);
    return it != e.end() && it->is_number() ? ToInt(*it) : def;
}

// Checks all n entries before writing one, so out is untouched on failure and a caller can try a
// shorter form next. Entries beyond n are ignored.
bool ReadFloats(const json& v, float* out, size_t n) {
    if (!v.is_array() || v.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!v[i].is_number()) return false;
    for (size_t i = 0; i < n; ++i) out[i] = ToFloat(v[i]);
    return true;
}

// Finds the element a layout path means, starting at root. An empty path or "." is the root
// itself, a leading "#" announces child indexes, and other text goes to Find. "#/0/2" takes child
// 0 of the root, then child 2 of that one; "#" alone is the root.
GameObject* ResolvePath(GameObject* root, const std::string& path) {
    if (path.empty() || path == ".") return root;
    if (path[0] == '#') {
        GameObject* g = root;
        size_t pos = 1;
        while (g && pos < path.size()) {
            if (path[pos] == '/') {
                ++pos;
                continue;
            }
            size_t end = path.find('/', pos);
            if (end == std::string::npos) end = path.size();
            size_t idx = 0;
            // stoul throws for text that is no number and for one too large; both count as not
            // found.
            try {
                idx = std::stoul(path.substr(pos, end - pos));
            } catch (...) {
                return nullptr;
            }
            g = g->GetChild(idx);
            pos = end;
        }
        return g;
    }
    return root->Find(path);
}

// Loading side of the archive. A number, flag or text whose key is absent or of the wrong kind
// keeps the value the component already had, so a layout need only list what differs from the
// defaults. The JSON is held by reference and must outlive the Reader.
class Reader final : public PrefabArchive {
public:
    Reader(const json& obj, GameObject* root, const ExtTable* ext, std::vector<std::function<void()>>& fixups, std::string where)
        : _o(obj), _root(root), _ext(ext), _fixups(fixups), _where(std::move(where)) {}
    bool IsLoading() const override { return true; }

    // Null only when the key is missing. A JSON null still gives a pointer, which lets pictures
    // and references tell "set to nothing" from "not mentioned".
    const json* Get(const char* name) {
        auto it = _o.find(name);
        return it == _o.end() ? nullptr : &*it;
    }
    void Field(const char* n, bool& v) override {
        if (auto* j = Get(n); j && j->is_boolean()) v = j->get<bool>();
    }
    void Field(const char* n, int& v) override {
        if (auto* j = Get(n); j && j->is_number()) v = ToInt(*j);
    }
    void Field(const char* n, float& v) override {
        if (auto* j = Get(n); j && j->is_number()) v = ToFloat(*j);
    }
    void Field(const char* n, double& v) override {
        if (auto* j = Get(n); j && j->is_number()) v = j->get<double>();
    }
    void Field(const char* n, std::string& v) override {
        if (auto* j = Get(n); j && j->is_string()) v = j->get<std::string>();
    }
    void Field(const char* n, Vector2& v) override {
        float f[2];
        if (auto* j = Get(n); j && ReadFloats(*j, f, 2)) v = {f[0], f[1]};
    }
    void Field(const char* n, Vector3& v) override {
        float f[3] = {0, 0, 1};
        auto* j = Get(n);
        if (!j) return;
        // With only two numbers, as in [5, 7], x and y are set and z keeps its current value.
        if (ReadFloats(*j, f, 3)) v = {f[0], f[1], f[2]};
        else if (ReadFloats(*j, f, 2)) v = {f[0], f[1], v.z};
    }
    void Field(const char* n, Color& v) override {
        auto* j = Get(n);
        if (!j) return;
        if (j->is_string()) {
            // Parsed into a local so that bad text leaves v as it was.
            Color c;
            if (Color::Parse(j->get<std::string>().c_str(), c)) v = c;
            else Console::Warning("layout " + _where + ": bad colour for " + n);
            return;
        }
        float f[4] = {1, 1, 1, 1};
        // Three numbers get alpha 1: [1, 0, 0] reads as opaque red.
        if (ReadFloats(*j, f, 4)) v = {f[0], f[1], f[2], f[3]};
        else if (ReadFloats(*j, f, 3)) v = {f[0], f[1], f[2], 1};
    }
    void Field(const char* n, std::vector<std::string>& v) override {
        auto* j = Get(n);
        if (!j || !j->is_array()) return;
        // The list replaces the current content. Entries of the wrong kind are dropped and later
        // ones move up: ["a", 3, "b"] gives two entries.
        v.clear();
        for (auto& e : *j)
            if (e.is_string()) v.push_back(e.get<std::string>());
    }
    void Field(const char* n, std::vector<int>& v) override {
        auto* j = Get(n);
        if (!j || !j->is_array()) return;
        v.clear();
        for (auto& e : *j)
            if (e.is_number()) v.push_back(ToInt(e));
    }
    void Field(const char* n, std::vector<float>& v) override {
        auto* j = Get(n);
        if (!j || !j->is_array()) return;
        v.clear();
        for (auto& e : *j)
            if (e.is_number()) v.push_back(ToFloat(e));
    }
    void Field(const char* n, std::shared_ptr<Sprite>& v) override {
        auto* j = Get(n);
        if (!j) return;
        if (j->is_null()) {
            v.reset();
        } else if (j->is_string()) {
            std::string err;
            // A failed load leaves v null; the former picture is not kept.
            v = Sprite::Load(j->get<std::string>(), &err);
            if (!v) Console::Warning("layout " + _where + ": " + err);
        } else if (j->is_object() && j->contains("extSprite") && (*j)["extSprite"].is_number_unsigned() && _ext) {
            size_t i = (*j)["extSprite"].get<size_t>();
            if (i < _ext->sprites.size()) v = _ext->sprites[i];
        }
    }
    using PrefabArchive::Field;

protected:
    // Runs after the archive is gone: everything it needs is passed in.
    static GameObject* Resolve(const json& j, GameObject* root, const ExtTable* ext, const std::string& where) {
        // Text is a path inside the new tree, while an object with "ext" is an index that leads
        // back to the original outside object. Other values, JSON null included, give null without
        // a warning.
        if (j.is_string()) {
            GameObject* g = ResolvePath(root, j.get<std::string>());
            if (!g) Console::Warning("layout " + where + ": no element \"" + j.get<std::string>() + "\"");
            return g;
        }
        if (j.is_object() && j.contains("ext") && j["ext"].is_number_unsigned() && ext) {
            size_t i = j["ext"].get<size_t>();
            return i < ext->objects.size() ? ext->objects[i] : nullptr;
        }
        return nullptr;
    }
    void ObjectRef(const char* n, GameObject*, std::function<void(GameObject*)> assign) override {
        auto* j = Get(n);
        if (!j) return;
        // The closure owns a copy of the value because the Reader is gone when it runs; root and
        // ext are plain pointers and must stay valid until then. An absent key queues nothing and
        // leaves the target alone, whereas a JSON null queues an assignment of null.
        json copy = *j;
        _fixups.push_back([copy, root = _root, ext = _ext, where = _where, assign = std::move(assign)] {
            assign(Resolve(copy, root, ext, where));
        });
    }
    void ObjectRefList(const char* n, const std::vector<GameObject*>&, std::function<void(const std::vector<GameObject*>&)> assign) override {
        auto* j = Get(n);
        if (!j || !j->is_array()) return;
        json copy = *j;
        _fixups.push_back([copy, root = _root, ext = _ext, where = _where, assign = std::move(assign)] {
            std::vector<GameObject*> list;
            // Unresolved entries stay in the list as null, so the others keep their positions.
            for (auto& e : copy) list.push_back(Resolve(e, root, ext, where));
            assign(list);
        });
    }

private:
    const json& _o;
    GameObject* _root;
    const ExtTable* _ext;
    std::vector<std::function<void()>>& _fixups;
    std::string _where;
};

// Saving side, writing under the same names Reader looks up. With a table, the output has meaning
// only together with that table; without one it stands alone, and what cannot be put as a path
// becomes null.
class Writer final : public PrefabArchive {
public:
    Writer(json& obj, const std::unordered_map<GameObject*, std::string>& paths, ExtTable* ext) : _o(obj), _paths(paths), _ext(ext) {}
    bool IsLoading() const override { return false; }
    void Field(const char* n, bool& v) override { _o[n] = v; }
    void Field(const char* n, int& v) override { _o[n] = v; }
    void Field(const char* n, float& v) override { _o[n] = v; }
    void Field(const char* n, double& v) override { _o[n] = v; }
    void Field(const char* n, std::string& v) override { _o[n] = v; }
    void Field(const char* n, Vector2& v) override { _o[n] = {v.x, v.y}; }
    void Field(const char* n, Vector3& v) override { _o[n] = {v.x, v.y, v.z}; }
    void Field(const char* n, Color& v) override { _o[n] = {v.r, v.g, v.b, v.a}; }
    void Field(const char* n, std::vector<std::string>& v) override { _o[n] = v; }
    void Field(const char* n, std::vector<int>& v) override { _o[n] = v; }
    void Field(const char* n, std::vector<float>& v) override {
        // An empty list is left out, so loading keeps the component's default. The text and int
        // lists above are written even when empty, and then clear it.
        if (!v.empty()) _o[n] = v;
    }
    void Field(const char* n, std::shared_ptr<Sprite>& v) override {
        if (!v) {
            _o[n] = nullptr;
        } else if (_ext) {
            // The size before the push is the index the picture is about to get, 0 for the first.
            // A picture met twice takes two entries.
            _o[n] = json{{"extSprite", _ext->sprites.size()}};
            _ext->sprites.push_back(v);
        } else {
            _o[n] = v->path().empty() ? json(nullptr) : json(v->path());
        }
    }
    using PrefabArchive::Field;

protected:
    json Ref(GameObject* g) {
        if (!g) return nullptr;
        auto it = _paths.find(g);
        // Elements of the saved tree go by path even during a copy; this is what makes the
        // reference resolve inside the new tree.
        if (it != _paths.end()) return it->second;
        if (_ext) {
            json j{{"ext", _ext->objects.size()}};
            _ext->objects.push_back(g);
            return j;
        }
        return nullptr;
    }
    void ObjectRef(const char* n, GameObject* current, std::function<void(GameObject*)>) override { _o[n] = Ref(current); }
    void ObjectRefList(const char* n, const std::vector<GameObject*>& current, std::function<void(const std::vector<GameObject*>&)>) override {
        json arr = json::array();
        for (GameObject* g : current) arr.push_back(Ref(g));
        _o[n] = arr;
    }

private:
    json& _o;
    const std::unordered_map<GameObject*, std::string>& _paths;
    ExtTable* _ext;
};

// Name paths where names are unique below the root, else index paths ("#/0/2").
void CollectPaths(GameObject* g, const std::string& namePath, const std::string& indexPath,
                  std::unordered_map<GameObject*, std::string>& out) {
    // An empty namePath means that some step on the way here cannot be named. Everything below
    // such a step uses index paths too.
    out[g] = namePath.empty() ? indexPath : namePath;
    for (size_t i = 0; i < g->childCount(); ++i) {
        GameObject* c = g->GetChild(i);
        bool unique = true;
        for (size_t k = 0; k < g->childCount() && unique; ++k)
            if (k != i && g->GetChild(k)->name() == c->name()) unique = false;
        const std::string& n = c->name();
        // Refuses names that ResolvePath would read differently: "/" separates steps, a leading
        // "#" starts an index path and "." is the root.
        bool plain = unique && !n.empty() && n.find('/') == std::string::npos && n[0] != '#' && n != ".";
        std::string childName;
        // Root children Box, Row and Row get "Box", "#/1" and "#/2". An Icon under Box gets
        // "Box/Icon"; the first child of the second Row gets "#/2/0", even if its own name is
        // unique.
        if (plain && !namePath.empty()) childName = namePath == "." ? n : namePath + "/" + n;
        CollectPaths(c, childName, indexPath + "/" + std::to_string(i), out);
    }
}
void CollectPaths(GameObject* root, std::unordered_map<GameObject*, std::string>& out) { CollectPaths(root, ".", "#", out); }

// Writes an element and its children in the form Build reads. The paths must come from
// CollectPaths on the root of the same tree, or inner references would be taken for outside ones.
json Save(GameObject* g, const std::unordered_map<GameObject*, std::string>& paths, ExtTable* ext) {
    json o;
    o["name"] = g->name();
    o["layer"] = g->layer();
    o["active"] = g->activeSelf();
    if (auto* rt = g->GetComponent<RectTransform>()) {
        json r = json::object();
        Writer w(r, paths, ext);
        rt->Transfer(w);
        o["rect"] = r;
    }
    json comps = json::array();
    for (auto& c : g->components()) {
        // RectTransform goes into "rect" above and Build adds it by itself, so listing it here
        // would add it twice.
        if (c->IsDestroyed() || GameObject::As<RectTransform>(c.get())) continue;
        // typeid on a reference to a polymorphic object gives its actual class, such as Button,
        // which is what the registry is searched for.
        const Component& comp = *c;
        const auto* e = ComponentRegistry::Find(typeid(comp));
        if (!e) {
            Console::Warning("copy of " + g->name() + ": component not registered, left out");
            continue;
        }
        json cj = json::object();
        // The component's fields land in this same object, so a field named "type" or "enabled"
        // would overwrite these entries.
        cj["type"] = e->name;
        if (!c->enabled()) cj["enabled"] = false;
        if (e->transfer) {
            Writer w(cj, paths, ext);
            e->transfer(c.get(), w);
        }
        comps.push_back(cj);
    }
    if (!comps.empty()) o["components"] = comps;
    json children = json::array();
    for (auto& ch : g->children())
        if (!ch->IsDestroyPending()) children.push_back(Save(ch.get(), paths, ext));
    if (!children.empty()) o["children"] = children;
    return o;
}

// Checks the shape that Build relies on without testing again, such as "type" being text. It stops
// at the first fault; where grows by child index, so the third child of the first child of Menu is
// reported as Menu/0/2. Keys not tested here may hold anything, as the typed reads fall back to
// defaults.
bool Validate(const json& e, const std::string& where, std::string* error) {
    if (!e.is_object()) {
        if (error) *error = where + ": an element must be an object";
        return false;
    }
    // Here and below contains must come first: operator[] on a const JSON object may not be used
    // with a missing key.
    if (e.contains("name") && !e["name"].is_string()) {
        if (error) *error = where + ": \"name\" must be text";
        return false;
    }
    if (e.contains("rect") && !e["rect"].is_object()) {
        if (error) *error = where + ": \"rect\" must be an object";
        return false;
    }
    if (e.contains("components")) {
        if (!e["components"].is_array()) {
            if (error) *error = where + ": \"components\" must be a list";
            return false;
        }
        for (auto& c : e["components"])
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                if (error) *error = where + ": each component needs a \"type\"";
                return false;
            }
    }
    if (e.contains("children")) {
        if (!e["children"].is_array()) {
            if (error) *error = where + ": \"children\" must be a list";
            return false;
        }
        for (size_t i = 0; i < e["children"].size(); ++i)
            if (!Validate(e["children"][i], where + "/" + std::to_string(i), error)) return false;
    }
    return true;
}

void Build(const json& e, GameObject* go, GameObject* root, const ExtTable* ext, std::vector<std::function<void()>>& fixups,
           const std::string& where) {
    // Without a "layer" an element gets LAYER_UI, not the layer of its parent. Values are clamped,
    // so 40 becomes 31.
    go->SetLayer(std::clamp(IntOr(e, "layer", LAYER_UI), 0, 31));
    // Added even when there is no "rect", and before the listed components, so it is already there
    // when they are added.
    auto* rt = go->AddComponent<RectTransform>();
    if (auto it = e.find("rect"); it != e.end()) {
        Reader r(*it, root, ext, fixups, where);
        rt->Transfer(r);
    }
    if (auto it = e.find("components"); it != e.end())
        for (auto& cj : *it) {
            std::string type = cj["type"].get<std::string>();
            const auto* entry = ComponentRegistry::Find(type);
            // An unknown type costs only this component; the rest of the element is still built.
            if (!entry) {
                Console::Warning("layout " + where + ": unknown component \"" + type + "\"");
                continue;
            }
            Component* c = entry->add(go);
            if (cj.contains("enabled") && cj["enabled"].is_boolean()) c->SetEnabled(cj["enabled"].get<bool>());
            if (entry->transfer) {
                Reader r(cj, root, ext, fixups, where);
                entry->transfer(c, r);
            }
        }
    if (auto it = e.find("children"); it != e.end())
        for (auto& ch : *it) {
            GameObject* child = GameObject::Create(StrOr(ch, "name", "element"), go);
            child->SetActive(BoolOr(ch, "active", true));
            Build(ch, child, root, ext, fixups, where + "/" + child->name());
        }
}

// Builds a tree in a fixed order: inactive root, components and fields, references, parent,
// activation. A non-empty nameOverride replaces the name in the JSON. The JSON must have the shape
// Validate checks, which the output of Save has by construction.
GameObject* InstantiateJson(const json& e, GameObject* parent, const ExtTable* ext, const std::string& nameOverride) {
    std::string name = nameOverride.empty() ? StrOr(e, "name", "element") : nameOverride;
    GameObject* root = GameObject::Create(name, nullptr);
    // Must precede Build: in an active tree, components could wake before their fields are loaded.
    root->SetActive(false);
    std::vector<std::function<void()>> fixups;
    Build(e, root, root, ext, fixups, name);
    // Waits for the whole tree because a reference may name an element that is built later than
    // the one holding it. It is also the last use of ext.
    for (auto& f : fixups) f();
    // Parent first, then activation, so that Awake already finds the element in its final place.
    if (parent) root->SetParent(parent);
    root->SetActive(BoolOr(e, "active", true));
    return root;
}

}  // namespace

struct Prefab::Impl {
    json root;
};

Prefab::Prefab() : _impl(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
Prefab::~Prefab() = default;

namespace {
// Layouts arrive with hot updates: refuse nesting deep enough to exhaust the stack.
constexpr int kMaxDepth = 200;
// Counts open brackets on the raw text, ignoring those inside strings; an escaped quote does not
// end a string. One level of elements takes two brackets, the "children" list and the child
// object, so the limit of 200 allows about 100 levels. Unbalanced text is left for the parser to
// refuse.
bool NestingWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') --depth;
    }
    return true;
}
}  // namespace

std::shared_ptr<Prefab> Prefab::Parse(std::string_view text, std::string* error) {
    if (!NestingWithin(text, kMaxDepth)) {
        if (error) *error = "layout nested too deeply";
        return nullptr;
    }
    // The last argument turns exceptions off; bad text then yields a discarded value.
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        if (error) *error = "not valid JSON";
        return nullptr;
    }
    if (!Validate(j, j.is_object() ? StrOr(j, "name", "root") : "root", error)) return nullptr;
    auto p = std::make_shared<Prefab>();
    p->_impl->root = std::move(j);
    return p;
}

std::shared_ptr<Prefab> Prefab::Load(const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    const bool endsJson = path.size() >= 5 && path.compare(path.size() - 5, 5, ".json") == 0;
    // "menu" tries "menu.json" and then "menu"; "menu.json" is tried just once, as given.
    if (!AssetSource::Load(endsJson ? path : path + ".json", bytes) && !(!endsJson && AssetSource::Load(path, bytes))) {
        if (error) *error = "layout not found: " + path;
        return nullptr;
    }
    std::string err;
    // The view points into bytes, which must live until Parse returns. The message goes to a local
    // first so that the path can be put before it.
    auto p = Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &err);
    if (!p && error) *error = path + ": " + err;
    return p;
}

std::shared_ptr<Prefab> Prefab::FromLive(GameObject* root) {
    if (!root) return nullptr;
    std::unordered_map<GameObject*, std::string> paths;
    CollectPaths(root, paths);
    auto p = std::make_shared<Prefab>();
    // No table is passed, since its indexes would mean nothing once the layout is stored as text.
    p->_impl->root = Save(root, paths, nullptr);
    return p;
}

GameObject* Prefab::Copy(GameObject* original, GameObject* parent) {
    if (!original || original->IsDestroyed()) return nullptr;
    std::unordered_map<GameObject*, std::string> paths;
    CollectPaths(original, paths);
    // May be local because InstantiateJson has run every queued reference by the time it returns.
    ExtTable ext;
    json j = Save(original, paths, &ext);
    return InstantiateJson(j, parent, &ext, original->name() + "(Clone)");
}

// The indexes in tree point into ext, so the two must be kept together and unchanged.
struct Prefab::Copier::Saved {
    json tree;
    ExtTable ext;
};

Prefab::Copier::Copier() = default;
Prefab::Copier::~Copier() = default;

GameObject* Prefab::Copier::Copy(GameObject* original, GameObject* parent) {
    if (!original || original->IsDestroyed()) return nullptr;
    // The reference is to the map's slot, empty on the first call for this element. Later calls
    // reuse the saved tree and do not see changes made to the original since.
    auto& saved = _saved[original];
    if (!saved) {
        saved = std::make_unique<Saved>();
        std::unordered_map<GameObject*, std::string> paths;
        CollectPaths(original, paths);
        saved->tree = Save(original, paths, &saved->ext);
    }
    // The name is read anew each time, so unlike the rest of the tree it follows a renamed
    // original.
    return InstantiateJson(saved->tree, parent, &saved->ext, original->name() + "(Clone)");
}

// Without a table, "ext" entries in the layout resolve to null and "extSprite" entries are
// ignored.
GameObject* Prefab::Instantiate(GameObject* parent) const { return InstantiateJson(_impl->root, parent, nullptr, ""); }

// The replace handler substitutes invalid UTF-8, where the default one would throw.
std::string Prefab::ToJson(int indent) const { return _impl->root.dump(indent, ' ', false, json::error_handler_t::replace); }

// Empty for a layout without a name, although Instantiate would call its root "element".
std::string Prefab::name() const { return StrOr(_impl->root, "name", ""); }

}  // namespace engine
