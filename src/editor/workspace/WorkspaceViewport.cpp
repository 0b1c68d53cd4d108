/*
 * Zooms and pans the workspace by changing the scale and anchored position of `content`, which
 * holds the block stacks; that transform is the whole state of the view, beside a map of the
 * fingers that are down. Gestures and the wheel arrive in screen points, are turned into world
 * points, and end in PutContentPointAt, which slides the content until a chosen point of it lies
 * at a chosen place. Fitting, bringing into view and tidying first measure each stack in content
 * units, so their measurements do not depend on the current zoom.
 */
#include "editor/workspace/WorkspaceViewport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "editor/blocks/DeferredBlocks.h"
#include "editor/blocks/InstructionItemBase.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "platform/engine/ui/UiTree.h"

namespace editor::workspace {

using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

namespace {

// A box that grows point by point. It starts inside out, so the first Add sets all four sides:
// after Add({3, 5}) left and right are 3, bottom and top are 5, and the box no longer counts as
// empty although it has no area.
struct Bounds {
    float left = std::numeric_limits<float>::max(), right = -std::numeric_limits<float>::max();
    float bottom = std::numeric_limits<float>::max(), top = -std::numeric_limits<float>::max();
    bool empty() const { return left > right; }
    void Add(Vector2 p) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
};

// What a block and everything attached to it draws, in the units of `space`: the drawing's
// bounds of the stack, kept by the renderer between frames (a stack of thousands of blocks is
// not walked again while it stands).
Bounds StackBounds(blocks::InstructionItemBase* block, RectTransform* space) {
    Bounds b;
    RectTransform* rt = block->rectTransform();
    const engine::Rect local = engine::UiTree::SubtreeLocalBounds(block->gameObject(), rt);
    // A negative size is taken as nothing drawn, and the box returned is still empty.
    if (local.width < 0 || local.height < 0) return b;
    const auto toSpace = space->worldToLocal() * rt->localToWorld();
    // All four corners are converted, so the box still encloses the drawing if the transform
    // between the two spaces turns it.
    for (Vector2 c : {Vector2{local.xMin(), local.yMin()}, Vector2{local.xMin(), local.yMax()},
                      Vector2{local.xMax(), local.yMax()}, Vector2{local.xMax(), local.yMin()}})
        b.Add(toSpace.Apply(c));
    return b;
}

// The blocks kept for later (large programs) of each stack, in the units of `space`, by the
// stack's top block: their estimated room is part of the stack.
std::unordered_map<const engine::GameObject*, Bounds> KeptBounds(RectTransform* space) {
    std::unordered_map<const engine::GameObject*, Bounds> out;
    const engine::GameObject* root = space->gameObject();
    for (auto* kept : blocks::DeferredBlocks::All()) {
        if (kept->gameObject()->IsDestroyPending()) continue;
        // Climbs to the direct child of `space`, which is the key of the stack. Kept blocks of
        // another workspace never meet this root, run out of parents and are left out.
        const engine::GameObject* top = kept->gameObject();
        while (top && top->parent() != root) top = top->parent();
        if (!top) continue;
        Vector3 c[4];
        RectTransform::Of(kept->gameObject())->GetWorldCorners(c);
        // The first kept block of a stack creates an empty box here; further ones of the same
        // stack widen it.
        Bounds& b = out[top];
        for (const auto& w : c) b.Add(space->InverseTransformPoint(w));
    }
    return out;
}

// Joins what is drawn with the room of the kept blocks, so that a partly made program is measured
// at its estimated full length. Both boxes are in units of `space`, so two opposite corners are
// enough to merge them.
Bounds WholeStackBounds(blocks::InstructionItemBase* block, RectTransform* space,
                        const std::unordered_map<const engine::GameObject*, Bounds>& kept) {
    Bounds b = StackBounds(block, space);
    if (auto it = kept.find(block->gameObject()); it != kept.end() && !it->second.empty()) {
        b.Add({it->second.left, it->second.bottom});
        b.Add({it->second.right, it->second.top});
    }
    return b;
}

// Looks at direct children only, since attached blocks already count in the bounds of their top
// block. Blocks waiting to be destroyed or switched off are passed over.
std::vector<blocks::InstructionItemBase*> TopLevelBlocks(RectTransform* content) {
    std::vector<blocks::InstructionItemBase*> out;
    for (const auto& ch : content->gameObject()->children())
        if (auto* b = ch->GetComponent<blocks::InstructionItemBase>(); b && !ch->IsDestroyPending() && ch->activeSelf()) out.push_back(b);
    return out;
}

// Project "demo" and "zoom" give "workspace.view.demo.zoom".
std::string Key(const std::string& project, const char* what) { return "workspace.view." + project + "." + what; }

}  // namespace

float WorkspaceViewport::zoom() const { return content ? content->localScale().x : 1.0f; }

engine::Camera* WorkspaceViewport::EventCamera() {
    auto* canvas = gameObject()->GetComponentInParent<engine::Canvas>();
    return canvas ? canvas->camera() : nullptr;
}

Vector3 WorkspaceViewport::WorldAt(Vector2 screen) {
    // Starts as the screen point itself, which is what remains if the conversion writes no result.
    Vector3 world{screen.x, screen.y, 0};
    engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(GetComponent<RectTransform>(), screen, EventCamera(), world);
    return world;
}

Vector2 WorkspaceViewport::ContentPointAt(Vector2 screen) {
    return content ? content->InverseTransformPoint(WorldAt(screen)) : screen;
}

// Moves the content so that its point `local` lies at `world`. The content must not be null, and
// any new scale must be set before the call, because the point's present place is read through it.
void WorkspaceViewport::PutContentPointAt(Vector2 local, Vector3 world) {
    RectTransform* parent = content->parentRect();
    const Vector3 now = content->TransformPoint(local);
    Vector2 delta{world.x - now.x, world.y - now.y};
    if (parent) {
        // The anchored position counts in the parent's units, so the move is measured there. Under
        // a parent scaled by 2, a world distance of 10 is a move of 5.
        const Vector2 a = parent->InverseTransformPoint(world), b = parent->InverseTransformPoint(now);
        delta = {a.x - b.x, a.y - b.y};
    }
    const Vector2 p = content->anchoredPosition();
    content->SetAnchoredPosition({p.x + delta.x, p.y + delta.y});
}

void WorkspaceViewport::SetZoom(float z, Vector2 screen) {
    if (!content) return;
    z = std::clamp(z, MIN_ZOOM, MAX_ZOOM);
    // The content point under `screen` is read before the scale changes and put back afterwards,
    // which keeps it in place. For example, a point 100 units from the pivot goes to 200 when the
    // zoom goes from 1 to 2, so the content is moved back by 100.
    const Vector3 world = WorldAt(screen);
    const Vector2 local = content->InverseTransformPoint(world);
    const Vector3 s = content->localScale();
    content->SetLocalScale({z, z, s.z});
    PutContentPointAt(local, world);
}

void WorkspaceViewport::ZoomByAtCentre(float factor) {
    auto* rt = GetComponent<RectTransform>();
    Vector3 c[4];
    rt->GetWorldCorners(c);
    // Corners 0 and 2 lie opposite each other, so their mean is the centre of the view.
    const Vector3 mid{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2, c[0].z};
    ZoomBy(factor, engine::RectTransformUtility::WorldToScreenPoint(EventCamera(), mid));
}

void WorkspaceViewport::PanBy(Vector2 d) {
    if (!content) return;
    const Vector2 from{0, 0};
    // Takes the content point under the screen's origin and puts it under `d`. Since both ends
    // pass through WorldAt, the content follows a screen distance at every zoom.
    const Vector2 local = ContentPointAt(from);
    PutContentPointAt(local, WorldAt({from.x + d.x, from.y + d.y}));
}

bool WorkspaceViewport::ZoomToFit() {
    if (!content) return false;
    auto* view = GetComponent<RectTransform>();
    Bounds b;
    const auto kept = KeptBounds(content);
    for (auto* block : TopLevelBlocks(content)) {
        Bounds s = WholeStackBounds(block, content, kept);
        b.Add({s.left, s.bottom});
        b.Add({s.right, s.top});
    }
    if (b.empty()) return false;
    const auto r = view->rect();
    // At least 1 unit, so that the divisions below never meet a zero size.
    const float w = std::max(b.right - b.left, 1.0f), h = std::max(b.top - b.bottom, 1.0f);
    // The tighter direction decides: with 600 x 400 units free inside the margins and stacks of
    // 1200 x 500, the ratios are 0.5 and 0.8, so fit is 0.5. The cap at 1 below keeps small
    // programs from being enlarged to fill the view.
    const float fit = std::min((r.width - 2 * FIT_MARGIN) / w, (r.height - 2 * FIT_MARGIN) / h);
    const float z = std::clamp(std::min(fit, 1.0f), MIN_ZOOM, MAX_ZOOM);
    const Vector3 s = content->localScale();
    content->SetLocalScale({z, z, s.z});
    Vector3 vc[4];
    view->GetWorldCorners(vc);
    // `at` is a point in content units and `to` its target in world units; by default the two
    // centres are matched.
    Vector2 at{(b.left + b.right) / 2, (b.bottom + b.top) / 2};
    Vector3 to{(vc[0].x + vc[2].x) / 2, (vc[0].y + vc[2].y) / 2, vc[0].z};
    // Too wide or too tall even at the smallest zoom: the view starts where the stacks start.
    const float perUnit = (vc[2].x - vc[0].x) / std::max(r.width, 1.0f);  // world units per view unit
    if (w * z > r.width - 2 * FIT_MARGIN) {
        at.x = b.left;
        to.x = vc[0].x + FIT_MARGIN * perUnit;
    }
    if (h * z > r.height - 2 * FIT_MARGIN) {
        at.y = b.top;
        to.y = vc[2].y - FIT_MARGIN * perUnit;
    }
    PutContentPointAt(at, to);
    return true;
}

// Moves the content only when no stack can be seen, and leaves the zoom alone. The answer tells
// whether it moved; `offset` counts right and down from the view's top-left corner.
bool WorkspaceViewport::BringBlocksIntoView(Vector2 offset) {
    if (!content) return false;
    auto* view = GetComponent<RectTransform>();
    Vector3 vc[4];
    view->GetWorldCorners(vc);
    Bounds seen;
    for (const auto& w : vc) seen.Add(content->InverseTransformPoint(w));
    Bounds all;
    const auto kept = KeptBounds(content);
    for (auto* block : TopLevelBlocks(content)) {
        const Bounds s = WholeStackBounds(block, content, kept);
        // An empty box holds extreme values the wrong way round, and adding its corners would
        // stretch `all` without limit.
        if (s.empty()) continue;
        // One visible stack is enough to leave the view as it is. Touching edges do not count: a
        // stack starting at 800 is out of a view that ends at 800.
        if (s.left < seen.right && s.right > seen.left && s.bottom < seen.top && s.top > seen.bottom) return false;
        all.Add({s.left, s.bottom});
        all.Add({s.right, s.top});
    }
    if (all.empty()) return false;
    const auto r = view->rect();
    // The y axis points up, so the offset is taken off the top edge. In a view with x -400, y -300
    // and height 600, an offset of {240, 120} gives the point {-160, 180}.
    PutContentPointAt({all.left, all.top}, view->TransformPoint(Vector2{r.x + offset.x, r.y + r.height - offset.y}));
    return true;
}

// Lines the stacks up in one row, TIDY_GAP apart, with their tops level with the highest. The
// leftmost keeps its left edge, and the answer tells whether any stack moved.
bool WorkspaceViewport::TidyUp() {
    if (!content) return false;
    auto blocks = TopLevelBlocks(content);
    if (blocks.empty()) return false;
    struct Stack {
        blocks::InstructionItemBase* block;
        Bounds b;
    };
    std::vector<Stack> stacks;
    const auto kept = KeptBounds(content);
    for (auto* block : blocks) stacks.push_back({block, WholeStackBounds(block, content, kept)});
    // Left to right, and the higher one first where left edges are equal. Full ties keep their
    // order among the children, so the same workspace gives the same row.
    std::stable_sort(stacks.begin(), stacks.end(), [](const Stack& a, const Stack& b) {
        return a.b.left != b.b.left ? a.b.left < b.b.left : a.b.top > b.b.top;
    });
    float top = -std::numeric_limits<float>::max();
    for (const auto& s : stacks) top = std::max(top, s.b.top);
    float x = stacks.front().b.left;
    bool moved = false;
    for (const auto& s : stacks) {
        // Bounds and the blocks' anchored positions are both in content units, so the shift can be
        // added directly.
        const Vector2 shift{x - s.b.left, top - s.b.top};
        // Differences this small are left alone, so rounding does not make a tidy workspace report
        // a move.
        if (std::fabs(shift.x) > 0.01f || std::fabs(shift.y) > 0.01f) {
            auto* rt = s.block->rectTransform();
            const Vector2 p = rt->anchoredPosition();
            rt->SetAnchoredPosition({p.x + shift.x, p.y + shift.y});
            moved = true;
        }
        // Advances for unmoved stacks too, since they take up room in the row. A first stack from
        // 10 to 210 puts the next at 210 plus the gap.
        x += (s.b.right - s.b.left) + TIDY_GAP;
    }
    return moved;
}

void WorkspaceViewport::SaveView(const std::string& project) const {
    if (!content) return;
    engine::PlayerPrefs::SetFloat(Key(project, "zoom"), zoom());
    engine::PlayerPrefs::SetFloat(Key(project, "x"), content->anchoredPosition().x);
    engine::PlayerPrefs::SetFloat(Key(project, "y"), content->anchoredPosition().y);
    engine::PlayerPrefs::Save();
}

bool WorkspaceViewport::RestoreView(const std::string& project) {
    // The zoom key stands for the whole saved view. Without it nothing is changed, and the caller
    // can choose another view.
    if (!content || !engine::PlayerPrefs::HasKey(Key(project, "zoom"))) return false;
    const float z = std::clamp(engine::PlayerPrefs::GetFloat(Key(project, "zoom"), 1.0f), MIN_ZOOM, MAX_ZOOM);
    const Vector3 s = content->localScale();
    // std::clamp lets NaN through, because every comparison with it is false, so the check for a
    // finite number has to come after it.
    content->SetLocalScale({std::isfinite(z) ? z : 1.0f, std::isfinite(z) ? z : 1.0f, s.z});
    const float x = engine::PlayerPrefs::GetFloat(Key(project, "x"), 0), y = engine::PlayerPrefs::GetFloat(Key(project, "y"), 0);
    content->SetAnchoredPosition({std::isfinite(x) ? x : 0, std::isfinite(y) ? y : 0});
    return true;
}

// Records where each pointer is; MoveFinger measures its moves from here and ignores pointers that
// were not recorded.
void WorkspaceViewport::OnPointerDown(engine::PointerEventData& e) { _fingers[e.pointerId] = e.position; }

void WorkspaceViewport::OnPointerUp(engine::PointerEventData& e) { _fingers.erase(e.pointerId); }

// The finger may have travelled between touching down and the start of the drag; moving here takes
// in that distance.
void WorkspaceViewport::OnBeginDrag(engine::PointerEventData& e) { MoveFinger(e.pointerId, e.position); }

void WorkspaceViewport::OnDrag(engine::PointerEventData& e) { MoveFinger(e.pointerId, e.position); }

void WorkspaceViewport::OnEndDrag(engine::PointerEventData&) {}

// One finger pans by its move. With two, the move of one finger turns the pair's old midpoint and
// spread into the new: zoom by the change of spread around the old midpoint, then pan by the
// midpoint's move.
void WorkspaceViewport::MoveFinger(int id, Vector2 to) {
    auto it = _fingers.find(id);
    if (it == _fingers.end() || !content) return;
    const Vector2 from = it->second;
    if (_fingers.size() == 1) {
        it->second = to;
        PanBy({to.x - from.x, to.y - from.y});
        return;
    }
    // With more than two fingers down, the moved one is paired with the first other entry of the
    // map.
    auto other = _fingers.begin();
    if (other->first == id) ++other;
    const Vector2 o = other->second;
    it->second = to;
    // With fingers at x 100 and 200, moving the second to 300 takes the midpoint from 150 to 200
    // and the spread from 100 to 200, which doubles the zoom within its limits.
    const Vector2 oldMid{(from.x + o.x) / 2, (from.y + o.y) / 2}, newMid{(to.x + o.x) / 2, (to.y + o.y) / 2};
    const float oldSpread = std::hypot(from.x - o.x, from.y - o.y), newSpread = std::hypot(to.x - o.x, to.y - o.y);
    // Read before the scale changes, so that the content that lay between the fingers ends up
    // between them again.
    const Vector2 local = ContentPointAt(oldMid);
    // With fingers almost on one spot the ratio would be huge or near zero, so such a move only
    // pans.
    if (oldSpread > 1 && newSpread > 1) {
        const float z = std::clamp(zoom() * newSpread / oldSpread, MIN_ZOOM, MAX_ZOOM);
        const Vector3 s = content->localScale();
        content->SetLocalScale({z, z, s.z});
    }
    PutContentPointAt(local, WorldAt(newMid));
}

void WorkspaceViewport::OnScroll(engine::PointerEventData& e) {
    if (e.ctrlKey) {
        // A power makes equal steps up and down cancel out: a delta of 2 multiplies by WHEEL_STEP
        // twice, and -2 divides by it twice.
        ZoomBy(std::pow(WHEEL_STEP, e.scrollDelta.y), e.position);
        return;
    }
    // The content moves against the wheel's delta, so the view travels along with it.
    PanBy({-e.scrollDelta.x * WHEEL_PAN_PIXELS, -e.scrollDelta.y * WHEEL_PAN_PIXELS});
}

void WorkspaceViewport::Transfer(engine::PrefabArchive& a) { a.Field("content", content); }

}  // namespace editor::workspace
