/*
 * Draws a block's icon from filled shapes, with no image involved. Draw looks the icon name up in
 * a table of drawing functions, works out an ink colour and a hole colour, and runs the function
 * found with a Pen. The Pen maps a 24 x 24 grid onto the largest centred square of the target
 * rectangle, so a drawing is written once and scales to any size. Holes are not cut out: they are
 * painted over the ink in the colour of the block behind, so the order of the calls inside a
 * drawing matters.
 */
#include "editor/blocks/BlockIcon.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

#include "editor/blocks/BlockShape.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/render/DrawContext.h"
#include "platform/engine/scene/GameObject.h"

namespace editor::blocks {

using engine::Color;
using engine::Vector2;

namespace {

constexpr float kPi = 3.14159265f;

// Draws on a 24 x 24 grid, x right and y down from the top-left of the icon's square.
class Pen {
public:
    // Keeps references to the context and the matrix, so a Pen must not outlive the Draw call that
    // makes it.
    Pen(engine::DrawContext& ctx, const engine::Matrix2D& m, engine::Rect r, Color ink, Color hole)
        : _ctx(ctx), _m(m), _ink(ink), _hole(hole) {
        // The shorter side decides the scale and the rest is split evenly. A 48 x 24 rectangle at
        // the origin gives side 24, _s 1, _x0 12 and _y1 24, so grid point (12, 12) lands on (24,
        // 12), its centre.
        const float side = std::min(r.width, r.height);
        _s = side / 24;
        _x0 = r.x + (r.width - side) / 2;
        // The top edge of the square, since y grows upwards in the rectangle; P subtracts from it
        // to turn the grid's downward y round.
        _y1 = r.y + (r.height + side) / 2;
    }
    Vector2 P(float gx, float gy) const { return {_x0 + gx * _s, _y1 - gy * _s}; }

    // The points must go round a convex outline in order, because they end in FillConvex. Either
    // direction round is used here. A concave shape has to be split into several calls.
    void Poly(std::initializer_list<Vector2> grid, bool hole = false) {
        std::vector<Vector2> pts;
        pts.reserve(grid.size());
        for (const Vector2& g : grid) pts.push_back(P(g.x, g.y));
        Fill(pts, hole);
    }
    // Grid box from (gx0, gy0) (top-left) to (gx1, gy1), corners rounded by `radius` grid units.
    void Box(float gx0, float gy0, float gx1, float gy1, float radius = 0, bool hole = false) {
        // Turning y round makes (gx0, gy1) the corner with the smallest x and y, so width and
        // height come out positive as long as gx0 <= gx1 and gy0 <= gy1.
        const Vector2 a = P(gx0, gy1), b = P(gx1, gy0);
        _ctx.FillRect(_m, engine::Rect(a.x, a.y, b.x - a.x, b.y - a.y), hole ? _hole : _ink, radius * _s);
    }
    // A square whose corner radius is half its side is a circle.
    void Disc(float cx, float cy, float r, bool hole = false) { Box(cx - r, cy - r, cx + r, cy + r, r, hole); }
    // A bar of width `w` from one grid point to another.
    void Line(Vector2 a, Vector2 b, float w) {
        const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
        // Two equal points have no direction, and the next line would divide by zero.
        if (len <= 0) return;
        // The normal to the bar, scaled to half its width. From (0, 0) to (10, 0) with w = 2 it is
        // (0, 1), giving corners at y = 1 and y = -1. The ends are cut square at the two points,
        // not extended past them.
        const float nx = -dy / len * w / 2, ny = dx / len * w / 2;
        Poly({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
    }
    // A band of width `w` along a circle of radius r about (cx, cy), from angle a0 to a1 (degrees,
    // counter-clockwise as seen, 0 = right). Returns the end point's direction of travel.
    Vector2 Arc(float cx, float cy, float r, float w, float a0, float a1) {
        // A band is concave as a whole, so it is built from four-cornered pieces of at most 12
        // degrees, and at least 4 of them: 90 degrees give 8 pieces, a full ring gives 30.
        const int n = std::max(4, static_cast<int>(std::ceil(std::abs(a1 - a0) / 12)));
        const float ri = r - w / 2, ro = r + w / 2;
        for (int i = 0; i < n; ++i) {
            // The end angle of one piece comes from the same formula as the start of the next, so
            // neighbours share an edge.
            const float t0 = (a0 + (a1 - a0) * i / n) * kPi / 180, t1 = (a0 + (a1 - a0) * (i + 1) / n) * kPi / 180;
            Poly({{cx + ri * std::cos(t0), cy - ri * std::sin(t0)}, {cx + ro * std::cos(t0), cy - ro * std::sin(t0)},
                  {cx + ro * std::cos(t1), cy - ro * std::sin(t1)}, {cx + ri * std::cos(t1), cy - ri * std::sin(t1)}});
        }
        // The tangent at the end angle, reversed when the sweep runs clockwise. For 180 to 90 the
        // sign is -1 and the result is (1, 0): travelling right over the top. It has unit length,
        // as Head expects.
        const float t = a1 * kPi / 180, sign = a1 >= a0 ? 1.f : -1.f;
        return {-std::sin(t) * sign, -std::cos(t) * sign};
    }
    // An arrow head of `size` grid units with its tip `size` ahead of `base`, pointing along `dir`.
    void Head(Vector2 base, Vector2 dir, float size) {
        // `dir` must have unit length, because it sets both the length and the half-width of the
        // head.
        const Vector2 n{-dir.y, dir.x};
        Poly({{base.x + dir.x * size, base.y + dir.y * size},
              {base.x + n.x * size, base.y + n.y * size},
              {base.x - n.x * size, base.y - n.y * size}});
    }
    // A circular arrow: a band from a0 to a1 with a head at its end.
    void CircularArrow(float cx, float cy, float r, float w, float a0, float a1, float head) {
        // For "loop", 120 down to -180 is a clockwise sweep of 300 degrees about (12, 12) with r =
        // 8. It ends at (4, 12) heading (0, -1), so the tip of the 4.75 head is at (4, 7.25).
        const Vector2 dir = Arc(cx, cy, r, w, a0, a1);
        const float t = a1 * kPi / 180;
        Head({cx + r * std::cos(t), cy - r * std::sin(t)}, dir, head);
    }

private:
    void Fill(const std::vector<Vector2>& pts, bool hole) {
        _ctx.FillConvex(_m, pts.data(), static_cast<int>(pts.size()), hole ? _hole : _ink);
    }
    engine::DrawContext& _ctx;
    const engine::Matrix2D& _m;
    Color _ink, _hole;
    float _s = 1, _x0 = 0, _y1 = 0;
};

void Speaker(Pen& p) {
    p.Box(3, 9, 8, 15);
    p.Poly({{8, 9}, {14, 4}, {14, 20}, {8, 15}});
}

// "Off": a cross in the top-right corner.
void Cross(Pen& p) {
    p.Line({16, 3}, {22, 9}, 2.4f);
    p.Line({22, 3}, {16, 9}, 2.4f);
}

// A robot's head centred on (cx, cy), `k` grid units per unit of a 12-wide face: the face with
// two eyes and an antenna.
void RobotHead(Pen& p, float cx, float cy, float k) {
    // The face goes first because the eyes are holes painted on it. With k = 1.2 it reaches 7.2
    // units either side of cx; in "head_h" that is 4.8 to 19.2, just clear of the arrows that end
    // at 4.25 and 19.75.
    p.Box(cx - 6 * k, cy - 4.5f * k, cx + 6 * k, cy + 5 * k, 2.5f * k);
    p.Disc(cx - 2.6f * k, cy, 1.7f * k, true);
    p.Disc(cx + 2.6f * k, cy, 1.7f * k, true);
    p.Box(cx - 0.8f * k, cy - 7.5f * k, cx + 0.8f * k, cy - 4.5f * k);
    p.Disc(cx, cy - 8 * k, 1.6f * k);
}

// A stopwatch face: the crown on top and the hand at twelve.
void Stopwatch(Pen& p) {
    // The rim is left to the callers, one of which draws it closed and the other open. Both centre
    // it on (12, 14), the hub of the hand below.
    p.Box(9.5f, 1.5f, 14.5f, 3.5f, 0.75f);
    p.Box(11, 3.5f, 13, 5.5f);
    p.Box(11, 9, 13, 14.5f, 0.75f);
    p.Disc(12, 14, 1.8f);
}

using Drawing = std::function<void(Pen&)>;

const std::unordered_map<std::string, Drawing>& Drawings() {
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid. The keys are the exact, case-sensitive icon names; if a name were listed twice,
    // only one of its entries would be kept.
    static const std::unordered_map<std::string, Drawing> drawings = {
        {"flag",
         [](Pen& p) {
             p.Box(4, 2, 6.5f, 22, 1);
             // The notched cloth is concave, so it is drawn as two convex halves that meet at y =
             // 8.
             p.Poly({{6.5f, 3}, {20, 3}, {16.5f, 8}, {6.5f, 8}});
             p.Poly({{6.5f, 8}, {16.5f, 8}, {20, 13}, {6.5f, 13}});
         }},
        {"arrow", [](Pen& p) { p.Box(2, 9.5f, 13, 14.5f); p.Poly({{12, 3}, {22, 12}, {12, 21}}); }},
        // A road-sign arrow: up, then bending to the side.
        {"turn",
         [](Pen& p) {
             p.Box(5.25f, 12, 9.25f, 22);
             // The band starts at x = 14 - 6.75 = 7.25 and is 4 wide, so it covers 5.25 to 9.25,
             // exactly the width of the stem above which it begins.
             const Vector2 dir = p.Arc(14, 12, 6.75f, 4, 180, 90);
             p.Head({14, 5.25f}, dir, 4.75f);
         }},
        {"stop", [](Pen& p) { p.Box(4, 4, 20, 20, 2.5f); }},
        {"head_v",
         [](Pen& p) {
             RobotHead(p, 8.5f, 14, 1.2f);
             p.Poly({{19.5f, 1.5f}, {23.5f, 6.5f}, {15.5f, 6.5f}});
             p.Box(18.5f, 6.5f, 20.5f, 17.5f);
             p.Poly({{19.5f, 22.5f}, {15.5f, 17.5f}, {23.5f, 17.5f}});
         }},
        {"head_h",
         [](Pen& p) {
             RobotHead(p, 12, 14, 1.2f);
             p.Poly({{0, 14}, {4.25f, 9.5f}, {4.25f, 18.5f}});
             p.Poly({{24, 14}, {19.75f, 9.5f}, {19.75f, 18.5f}});
         }},
        {"cup",
         [](Pen& p) {
             p.Box(10, 3, 14, 13);
             p.Poly({{7, 13}, {17, 13}, {21, 19}, {3, 19}});
             p.Box(3, 19, 21, 21, 1);
         }},
        {"cup_off",
         [](Pen& p) {
             // Narrower than the plain cup and moved left, ending at x = 14, to leave the corner
             // free for the cross.
             p.Box(6, 5, 9, 14);
             p.Poly({{4, 14}, {11, 14}, {14, 19}, {1, 19}});
             p.Box(1, 19, 14, 21, 1);
             Cross(p);
         }},
        {"bulb",
         [](Pen& p) {
             p.Disc(12, 9.5f, 7.5f);
             p.Poly({{7.2f, 13}, {16.8f, 13}, {15, 17}, {9, 17}});
             p.Box(9, 18, 15, 19.5f);
             p.Box(10, 20.5f, 14, 22, 0.75f);
         }},
        {"note",
         [](Pen& p) {
             p.Disc(8, 18, 4);
             p.Box(10, 3, 12.5f, 18);
             p.Poly({{12.5f, 3}, {19, 6.5f}, {19, 10.5f}, {12.5f, 7.5f}});
         }},
        {"speaker",
         [](Pen& p) {
             Speaker(p);
             p.Arc(14, 12, 4.5f, 2.2f, -50, 50);
             p.Arc(14, 12, 8.5f, 2.2f, -50, 50);
         }},
        {"mute",
         [](Pen& p) {
             Speaker(p);
             p.Line({16, 8}, {22, 16}, 2.4f);
             p.Line({22, 8}, {16, 16}, 2.4f);
         }},
        // A speech bubble with three dots: the robot talks.
        {"speech",
         [](Pen& p) {
             p.Box(1.5f, 3, 22.5f, 16.5f, 4);
             // The tail starts half a unit inside the bubble, whose lower edge is at 16.5, so no
             // seam shows.
             p.Poly({{5, 16}, {11, 16}, {5, 22}});
             p.Disc(7, 9.75f, 1.7f, true);
             p.Disc(12, 9.75f, 1.7f, true);
             p.Disc(17, 9.75f, 1.7f, true);
         }},
        {"paw",
         [](Pen& p) {
             p.Disc(12, 16, 5.5f);
             p.Disc(5, 10, 2.6f);
             p.Disc(9.2f, 5, 2.6f);
             p.Disc(14.8f, 5, 2.6f);
             p.Disc(19, 10, 2.6f);
         }},
        // An arrow running into a brick wall.
        {"wall",
         [](Pen& p) {
             p.Box(15, 1, 23.5f, 23);
             p.Box(15, 7.75f, 23.5f, 9, 0, true);
             p.Box(15, 15, 23.5f, 16.25f, 0, true);
             p.Box(18.75f, 1, 20, 7.75f, 0, true);
             p.Box(18.75f, 16.25f, 20, 23, 0, true);
             p.Box(0.5f, 10, 7, 14);
             p.Head({7, 12}, {1, 0}, 5.5f);
         }},
        // A double arrow between two posts: how far.
        {"distance",
         [](Pen& p) {
             p.Box(0.5f, 3, 3.5f, 21, 1);
             p.Box(20.5f, 3, 23.5f, 21, 1);
             p.Box(9, 10.5f, 15, 13.5f);
             p.Head({9, 12}, {-1, 0}, 4.5f);
             p.Head({15, 12}, {1, 0}, 4.5f);
         }},
        // A collision: a burst.
        {"bump",
         [](Pen& p) {
             p.Disc(12, 12, 6.5f);
             for (int k = 0; k < 8; ++k) {
                 // Eight spikes 45 degrees apart, alternately 12 and 9.5 long. Their bases lie at
                 // 5.5, inside the disc of 6.5, which hides them; h = 0.36 is just under half the
                 // spacing (0.39), so neighbouring bases do not touch.
                 const float a = k * kPi / 4 + kPi / 8, h = 0.36f, ri = 5.5f, ro = k % 2 ? 9.5f : 12;
                 p.Poly({{12 + ri * std::cos(a - h), 12 - ri * std::sin(a - h)},
                         {12 + ro * std::cos(a), 12 - ro * std::sin(a)},
                         {12 + ri * std::cos(a + h), 12 - ri * std::sin(a + h)}});
             }
         }},
        {"hand",
         [](Pen& p) {
             p.Box(6, 11, 18, 21, 3);
             p.Box(6, 6, 8.5f, 13, 1.2f);
             p.Box(9.5f, 3, 12, 13, 1.2f);
             p.Box(13, 3.5f, 15.5f, 13, 1.2f);
             p.Box(16.5f, 6, 19, 13, 1.2f);
             p.Poly({{6, 17}, {2.5f, 12.5f}, {4.5f, 11}, {7.5f, 14}});
         }},
        // A sensor shining down on the floor, which has a line across it.
        {"line",
         [](Pen& p) {
             p.Box(7, 1.5f, 17, 6, 1.5f);
             p.Poly({{9, 6}, {15, 6}, {18, 13.5f}, {6, 13.5f}});
             p.Box(1, 16.5f, 23, 22, 1);
             p.Box(9.5f, 16.5f, 14.5f, 22, 0, true);
         }},
        {"compass",
         [](Pen& p) {
             p.Arc(12, 12, 10, 2.2f, 0, 360);
             p.Poly({{12, 3.5f}, {15.5f, 12}, {12, 20.5f}, {8.5f, 12}});
             p.Disc(12, 12, 1.6f, true);
         }},
        // A box tipped up on one corner over flat ground.
        {"tilt",
         [](Pen& p) {
             p.Box(0.5f, 20.5f, 23.5f, 23, 1);
             p.Poly({{7, 20}, {19.7f, 14.1f}, {13.8f, 1.4f}, {1.1f, 7.3f}});
             p.Disc(7.7f, 12, 1.9f, true);
             p.Disc(13.1f, 9.4f, 1.9f, true);
         }},
        // A wheel past the edge of a ledge, falling.
        {"cliff",
         [](Pen& p) {
             p.Box(0.5f, 15, 8, 23.5f);
             p.Arc(15.5f, 8, 6.25f, 3, 0, 360);
             p.Disc(15.5f, 8, 2);
             p.Box(14.25f, 16.5f, 16.75f, 19.5f);
             p.Head({15.5f, 19.5f}, {0, 1}, 4);
         }},
        {"microphone",
         [](Pen& p) {
             p.Box(8.5f, 1.5f, 15.5f, 14, 3.5f);
             // Counter-clockwise from 180 to 360 passes through 270, the bottom, so this is a
             // cradle open at the top.
             p.Arc(12, 10.5f, 6.75f, 2.2f, 180, 360);
             p.Box(11, 17, 13, 20.5f);
             p.Box(7.5f, 20.5f, 16.5f, 22.5f, 1);
         }},
        {"screen",
         [](Pen& p) {
             p.Box(2, 4, 22, 18, 2);
             p.Box(4.5f, 6.5f, 19.5f, 15.5f, 0.5f, true);
             p.Box(6.5f, 8.5f, 15, 10);
             p.Box(6.5f, 12, 12, 13.5f);
             p.Box(10.5f, 18, 13.5f, 20.5f);
             p.Box(7, 20.5f, 17, 22, 0.75f);
         }},
        {"camera",
         [](Pen& p) {
             p.Poly({{8, 7.5f}, {9.5f, 4}, {14.5f, 4}, {16, 7.5f}});
             p.Box(1.5f, 7, 22.5f, 20.5f, 2.5f);
             // Ink over hole over ink: the hole of radius 5 and the smaller disc of 3.2 leave a
             // ring 1.8 wide round the lens.
             p.Disc(12, 13.75f, 5, true);
             p.Disc(12, 13.75f, 3.2f);
             p.Disc(19, 10, 1.1f, true);
         }},
        {"stopwatch",
         [](Pen& p) {
             p.Arc(12, 14, 8, 2.4f, 0, 360);
             Stopwatch(p);
         }},
        // The stopwatch's rim turned into a backward arrow: the time goes back to nought.
        {"stopwatch_reset",
         [](Pen& p) {
             // The end is written as 370, not 10, to keep the sweep counter-clockwise: 310 degrees
             // round. Ending at 10 would run 50 degrees clockwise instead. The gap left between 10
             // and 60 degrees makes room for the head.
             const Vector2 dir = p.Arc(12, 14, 8, 2.4f, 60, 370);
             const float t = 370 * kPi / 180;
             p.Head({12 + 8 * std::cos(t), 14 - 8 * std::sin(t)}, dir, 3.6f);
             Stopwatch(p);
         }},
        {"hourglass",
         [](Pen& p) {
             p.Box(4, 1.5f, 20, 4, 1);
             p.Box(4, 20, 20, 22.5f, 1);
             p.Poly({{6, 4}, {18, 4}, {13, 12}, {11, 12}});
             p.Poly({{11, 12}, {13, 12}, {18, 20}, {6, 20}});
             // The holes must follow both bulbs, or the ink would cover them again.
             p.Poly({{8, 6}, {16, 6}, {12, 11}}, true);
             p.Poly({{12, 14}, {15.5f, 18}, {8.5f, 18}}, true);
             p.Box(8.5f, 18, 15.5f, 20);
         }},
        {"loop", [](Pen& p) { p.CircularArrow(12, 12, 8, 3.2f, 120, -180, 4.75f); }},
        {"fork",
         [](Pen& p) {
             p.Box(10.75f, 13, 13.25f, 22.5f);
             p.Line({12, 14}, {6.5f, 7.5f}, 2.5f);
             p.Line({12, 14}, {17.5f, 7.5f}, 2.5f);
             p.Head({6.5f, 7.5f}, {-0.64f, -0.77f}, 4.2f);
             p.Head({17.5f, 7.5f}, {0.64f, -0.77f}, 4.2f);
         }},
        // Sums: a calculator.
        {"calculator",
         [](Pen& p) {
             p.Box(4, 1.5f, 20, 22.5f, 2.5f);
             p.Box(6.5f, 4, 17.5f, 8.5f, 0.75f, true);
             for (int row = 0; row < 3; ++row)
                 for (int col = 0; col < 3; ++col) {
                     // Columns start at 6.5, 10.5 and 14.5, and the last key ends at 17.5, in line
                     // with the display above. The rows end at 21.25, inside the case.
                     const float x = 6.5f + col * 4, y = 11 + row * 3.75f;
                     p.Box(x, y, x + 3, y + 2.75f, 0.5f, true);
                 }
         }},
        // Comparisons: a pair of scales.
        {"scales",
         [](Pen& p) {
             p.Box(11, 3, 13, 20);
             p.Box(6, 20, 18, 22.5f, 1);
             p.Box(2, 5, 22, 7, 1);
             p.Disc(12, 4, 2);
             p.Line({4.5f, 6}, {1.5f, 14}, 1.3f);
             p.Line({4.5f, 6}, {7.5f, 14}, 1.3f);
             p.Line({19.5f, 6}, {16.5f, 14}, 1.3f);
             p.Line({19.5f, 6}, {22.5f, 14}, 1.3f);
             p.Poly({{0.5f, 14}, {8.5f, 14}, {7, 17}, {2, 17}});
             p.Poly({{15.5f, 14}, {23.5f, 14}, {22, 17}, {17, 17}});
         }},
    };
    return drawings;
}

}  // namespace

// Lets a caller tell a wrong name beforehand, since Draw passes over an unknown one without a
// sign.
bool BlockIcon::IsKnown(const std::string& name) { return Drawings().count(name) != 0; }

void BlockIcon::Draw(engine::DrawContext& ctx, const engine::Matrix2D& m, engine::Rect rect, float alpha) {
    const auto& drawings = Drawings();
    const auto it = drawings.find(icon);
    if (it == drawings.end()) return;
    // A copy, so the fade applies to this drawing only and does not build up in the stored colour.
    Color ink = _color;
    ink.a *= alpha;
    // Stays fully transparent unless the direct parent has a BlockShape; objects further up are
    // not searched.
    Color hole(0, 0, 0, 0);
    if (engine::GameObject* parent = gameObject() ? gameObject()->parent() : nullptr)
        if (auto* body = parent->GetComponent<BlockShape>()) {
            // Read afresh at each draw, so the holes follow a change of the block's colour. The
            // hole fades by the same factor as the ink.
            hole = body->color();
            hole.a *= alpha;
        }
    Pen pen(ctx, m, rect, ink, hole);
    it->second(pen);
}

void BlockIcon::Transfer(engine::PrefabArchive& a) {
    Graphic::Transfer(a);
    // The name is taken as it stands, with no check against the table; an unknown one shows up
    // only as an empty icon.
    a.Field("icon", icon);
}

}  // namespace editor::blocks
