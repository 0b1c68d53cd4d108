#include "platform/engine/ui/Selectable.h"

#include <unordered_map>
#include <vector>

#include "platform/engine/scene/PrefabArchive.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/UiStyle.h"

namespace engine {

void Selectable::SetInteractable(bool on) {
    _interactable = on;
    if (!on) _pressed = false;
    RefreshState();
}

bool Selectable::IsInteractable() const {
    if (!_interactable) return false;
    // Groups are few and widgets many, deep down long stacks of blocks: no walk to the root
    // while no group anywhere holds input back.
    if (!CanvasGroup::AnyHoldsBackInput()) return true;
    for (GameObject* g = gameObject(); g; g = g->parent()) {
        auto* cg = g->GetComponent<CanvasGroup>();
        if (cg && cg->enabled()) {
            if (!cg->interactable) return false;
            if (cg->ignoreParentGroups) break;
        }
    }
    return true;
}

Selectable::State Selectable::currentState() const {
    if (!IsInteractable()) return State::Disabled;
    if (_pressed) return State::Pressed;
    if (_hover) return State::Highlighted;
    return State::Normal;
}

RectTransform* Selectable::rectTransform() { return GetComponent<RectTransform>(); }

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    RefreshState(true);
}

namespace {
// Whether the interaction groups at and above an object let it take input, remembered for the
// objects asked within one frame while no group or parent changes: after a change every
// selectable asks, and in a deep tree (a long stack of blocks) each would walk to the root.
struct GroupMemo {
    uint64_t frame = ~0ull, groups = 0, tree = 0;
    bool anyHoldsBack = true;  // false: no group anywhere holds input back, every object may take it
    std::unordered_map<const GameObject*, bool> allows;
};
GroupMemo g_memo;

bool GroupsAllow(const GameObject* g) {
    if (!g || !g_memo.anyHoldsBack) return true;
    if (auto it = g_memo.allows.find(g); it != g_memo.allows.end()) return it->second;
    bool allow = true;
    auto* cg = g->GetComponent<CanvasGroup>();
    if (cg && cg->enabled() && !cg->interactable)
        allow = false;
    else if (!(cg && cg->enabled() && cg->ignoreParentGroups))
        allow = GroupsAllow(g->parent());
    g_memo.allows.emplace(g, allow);
    return allow;
}
}  // namespace

void Selectable::Update() {
    // Hover, press and the own flag refresh the state when they change; what can change unseen is
    // an interaction group above (its flags, its presence, or the hierarchy).
    const uint64_t groups = CanvasGroup::InteractionVersion(), tree = GameObject::HierarchyVersion();
    if (_applied && groups == _seenInteraction && tree == _seenHierarchy) return;
    _seenInteraction = groups;
    _seenHierarchy = tree;
    const auto frame = static_cast<uint64_t>(FrameLoop::Main().clock().frameCount);
    if (g_memo.frame != frame || g_memo.groups != groups || g_memo.tree != tree) {
        g_memo.allows.clear();
        g_memo.frame = frame;
        g_memo.groups = groups;
        g_memo.tree = tree;
        g_memo.anyHoldsBack = CanvasGroup::AnyHoldsBackInput();
    }
    const State s = !_interactable || !GroupsAllow(gameObject()) ? State::Disabled : _pressed ? State::Pressed : _hover ? State::Highlighted : State::Normal;
    if (_applied && s == _shown) return;
    _shown = s;
    _applied = true;
    ApplyState(s);
}

// The enabled selectables, and those enabled since the last sweep. Raw pointers: a selectable
// leaves both lists when it is disabled, destroyed or freed.
struct SelectableSweep {
    std::vector<Selectable*> live, fresh;
    uint64_t groups = ~0ull, tree = ~0ull;  // versions at the last full sweep
    uint64_t hook = 0;
    static constexpr size_t NONE = static_cast<size_t>(-1);

    static SelectableSweep& Get() {
        // Never destroyed: widgets freed at exit still leave it.
        static SelectableSweep* s = [] {
            auto* sweep = new SelectableSweep;
            FrameLoop::Main().AddResetListener([sweep] { sweep->hook = 0; });
            return sweep;
        }();
        if (!s->hook) s->hook = FrameLoop::Main().AddHook(LoopPhase::Update, [] { Get().Run(); });
        return *s;
    }

    static void Add(std::vector<Selectable*>& v, size_t Selectable::*slot, Selectable* sel) {
        if (sel->*slot != NONE) return;
        sel->*slot = v.size();
        v.push_back(sel);
    }
    static void Drop(std::vector<Selectable*>& v, size_t Selectable::*slot, Selectable* sel) {
        const size_t at = sel->*slot;
        if (at == NONE) return;
        if (at < v.size() && v[at] == sel) {
            v[at] = v.back();
            v[at]->*slot = at;
            v.pop_back();
        }
        sel->*slot = NONE;
    }

    void Run() {
        const uint64_t g = CanvasGroup::InteractionVersion(), t = GameObject::HierarchyVersion();
        const bool all = g != groups || t != tree;
        groups = g;
        tree = t;
        std::vector<Selectable*>& due = all ? live : fresh;
        // One at a time from the end: a state applied may enable or disable widgets (they join
        // or leave the lists); each is looked at once.
        std::vector<Selectable*> order(due.begin(), due.end());
        for (Selectable* sel : fresh) sel->_freshSlot = NONE;
        fresh.clear();
        for (Selectable* sel : order)
            if (sel->_liveSlot != NONE) sel->Update();
    }
};

void Selectable::OnEnable() {
    auto& sweep = SelectableSweep::Get();
    SelectableSweep::Add(sweep.live, &Selectable::_liveSlot, this);
    SelectableSweep::Add(sweep.fresh, &Selectable::_freshSlot, this);
}

void Selectable::Leave() {
    if (_liveSlot == SelectableSweep::NONE && _freshSlot == SelectableSweep::NONE) return;
    auto& sweep = SelectableSweep::Get();
    SelectableSweep::Drop(sweep.live, &Selectable::_liveSlot, this);
    SelectableSweep::Drop(sweep.fresh, &Selectable::_freshSlot, this);
}

Selectable::~Selectable() { Leave(); }

void Selectable::OnDisable() {
    _pressed = false;
    _hover = false;
    Leave();
}

void Selectable::OnDestroy() { Leave(); }

void Selectable::RefreshState(bool force) {
    State s = currentState();
    if (!force && _applied && s == _shown) return;
    _shown = s;
    _applied = true;
    ApplyState(s);
}

void Selectable::ApplyState(State s) {
    if (!useStyleColors || !targetGraphic) return;
    static const char* names[] = {".normal", ".highlighted", ".pressed", ".disabled"};
    targetGraphic->SetColor(UiStyle::GetColor(styleClass + names[static_cast<int>(s)]));
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    _pressed = true;
    RefreshState();
}

void Selectable::OnPointerUp(PointerEventData&) {
    _pressed = false;
    RefreshState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    _hover = true;
    RefreshState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    _hover = false;
    RefreshState();
}

void Selectable::Transfer(PrefabArchive& a) {
    a.Field("interactable", _interactable);
    a.Field("targetGraphic", targetGraphic);
    a.Field("styleClass", styleClass);
    a.Field("useStyleColors", useStyleColors);
}

}  // namespace engine
