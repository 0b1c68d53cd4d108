#pragma once
// Prefab: a layout of UI elements (JSON, see docs/layout-format.md) and its instantiation.
//
// Instantiate builds the whole tree under an inactive root, loads every component's fields,
// resolves references between elements, then places the root under `parent` and activates it:
// every Awake (and OnEnable) has run when Instantiate returns, Start runs before the first
// Update. Copy does the same from a live tree (the engine's Instantiate of a scene object):
// references inside the copied tree point into the copy, references outside it are kept.
#include <memory>
#include <string>
#include <unordered_map>
#include <string_view>

#include "platform/engine/core/Object.h"

namespace engine {

class GameObject;

class Prefab : public Object {
public:
    // Null (and *error) when the text is not a valid layout.
    static std::shared_ptr<Prefab> Parse(std::string_view json, std::string* error = nullptr);
    // Loads "path.json" (or "path") through AssetSource.
    static std::shared_ptr<Prefab> Load(const std::string& path, std::string* error = nullptr);
    // Snapshot of a live tree as a layout (pictures by path; references outside the tree are dropped).
    static std::shared_ptr<Prefab> FromLive(GameObject* root);

    // Copies a live element with everything under it; the copy's root is named "<name>(Clone)".
    static GameObject* Copy(GameObject* original, GameObject* parent = nullptr);

    // Copies of live elements, each saved once on its first copy: for many copies in a row of
    // elements that do not change meanwhile (opening a program copies a few block templates
    // thousands of times). Each copy is what Copy makes.
    class Copier {
    public:
        Copier();
        ~Copier();
        Copier(const Copier&) = delete;
        Copier& operator=(const Copier&) = delete;
        GameObject* Copy(GameObject* original, GameObject* parent = nullptr);

    private:
        struct Saved;
        std::unordered_map<GameObject*, std::unique_ptr<Saved>> _saved;
    };

    GameObject* Instantiate(GameObject* parent = nullptr) const;
    std::string ToJson(int indent = 2) const;
    std::string name() const;

    ~Prefab() override;
    Prefab();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
