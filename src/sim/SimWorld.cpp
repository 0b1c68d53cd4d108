/*
 * Reads a world description from JSON and answers what a robot would sense or hit in it. Parse
 * checks every value it takes and builds the world, and Load adds reading the file and naming it
 * in errors. After that the queries are const: distance, collision and grey level depend on a
 * position, while touch, sound and readings depend on the time. Problems inside Parse are thrown
 * and caught in one place, so callers see only an empty result and a reason.
 */
#include "sim/SimWorld.h"

#include "shell/NumberText.h"
#include "sim/Numbers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace sim {

namespace {

using nlohmann::json;

// A missing key gives the default, but a key with a wrong type is an error, so a slip like "x":
// "5" is reported and not read as 0.
double Num(const json& o, const char* key, double def, const std::string& where) {
    if (!o.contains(key)) return def;
    const auto& v = o.at(key);
    if (!v.is_number()) throw std::runtime_error(where + ": \"" + key + "\" must be a number");
    double d = v.get<double>();
    if (!std::isfinite(d)) throw std::runtime_error(where + ": \"" + key + "\" must be a finite number");
    return d;
}

const json& ListOf(const json& root, const char* key) {
    // Static because a reference is returned: a local empty list would be gone by the time the
    // caller loops over it.
    static const json empty = json::array();
    if (!root.contains(key)) return empty;
    const auto& v = root.at(key);
    if (!v.is_array()) throw std::runtime_error(std::string("\"") + key + "\" must be a list");
    return v;
}

std::string Item(const char* list, size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }

// Distance along the unit ray (dx, dy) from (x, y) to a circle; none when missed.
std::optional<double> RayCircle(double x, double y, double dx, double dy, double cx, double cy, double r) {
    // Solves for where the ray meets the circle. From (0, 0) along (1, 0) to a circle at (50, 0)
    // with radius 10: b = -50, c = 2400, disc = 100, so t = 50 - 10 = 40, the near side. A start
    // inside the circle has c <= 0 and gives 0; a negative t means the circle lies behind.
    double fx = x - cx, fy = y - cy;
    double b = fx * dx + fy * dy, c = fx * fx + fy * fy - r * r;
    if (c <= 0) return 0.0;
    double disc = b * b - c;
    if (disc < 0) return std::nullopt;
    double t = -b - std::sqrt(disc);
    if (t < 0) return std::nullopt;
    return t;
}

// Slab test against an axis-aligned box.
std::optional<double> RayBox(double x, double y, double dx, double dy, const SimObstacle& o) {
    // Keeps the stretch of the ray that is inside both the x and the y range. Starting tmin at 0
    // rules out boxes behind the start and gives 0 for a start inside. For a ray from (0, 0) along
    // (1, 0) and a box with x 30 to 50 and y -10 to 10, the x range leaves 30 to 50, y doesn't
    // narrow it, and the result is 30.
    double tmin = 0, tmax = 1e18;
    const double lo[2] = {o.x, o.y}, hi[2] = {o.x + o.width, o.y + o.height}, p[2] = {x, y}, d[2] = {dx, dy};
    for (int a = 0; a < 2; ++a) {
        // A ray parallel to this pair of sides would divide by almost zero. It never crosses them,
        // so it can hit only if it already runs between them.
        if (std::fabs(d[a]) < 1e-12) {
            if (p[a] < lo[a] || p[a] > hi[a]) return std::nullopt;
            continue;
        }
        double t1 = (lo[a] - p[a]) / d[a], t2 = (hi[a] - p[a]) / d[a];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return std::nullopt;
    }
    return tmin;
}

}  // namespace

std::optional<SimWorld> SimWorld::Parse(const std::string& text, std::string* error) {
    try {
        json root = json::parse(text);
        if (!root.is_object()) throw std::runtime_error("the world must be a JSON object");
        SimWorld w;
        if (root.contains("robot")) {
            const auto& r = root.at("robot");
            if (!r.is_object()) throw std::runtime_error("\"robot\" must be an object");
            w.startX = Num(r, "x", 0, "robot");
            w.startY = Num(r, "y", 0, "robot");
            w.startHeading = Num(r, "heading", 0, "robot");
        }
        w.floor = Num(root, "floor", 0, "world");
        const auto& obs = ListOf(root, "obstacles");
        for (size_t i = 0; i < obs.size(); ++i) {
            std::string at = Item("obstacles", i);
            if (!obs[i].is_object()) throw std::runtime_error(at + " must be an object");
            SimObstacle o;
            o.x = Num(obs[i], "x", 0, at);
            o.y = Num(obs[i], "y", 0, at);
            o.radius = Num(obs[i], "radius", 0, at);
            o.width = Num(obs[i], "width", 0, at);
            o.height = Num(obs[i], "height", 0, at);
            if (o.radius < 0 || o.width < 0 || o.height < 0) throw std::runtime_error(at + ": sizes must not be negative");
            // A radius makes a circle centred on x and y; without one, x and y are the low corner
            // of a box. If both are given the radius wins, as the queries below test it first.
            if (o.radius == 0 && (o.width == 0 || o.height == 0))
                throw std::runtime_error(at + " needs a \"radius\", or a \"width\" and a \"height\"");
            w.obstacles.push_back(o);
        }
        const auto& grey = ListOf(root, "grey");
        for (size_t i = 0; i < grey.size(); ++i) {
            std::string at = Item("grey", i);
            if (!grey[i].is_object()) throw std::runtime_error(at + " must be an object");
            SimPatch p;
            p.x = Num(grey[i], "x", 0, at);
            p.y = Num(grey[i], "y", 0, at);
            p.width = Num(grey[i], "width", 0, at);
            p.height = Num(grey[i], "height", 0, at);
            p.value = Num(grey[i], "value", 100, at);
            if (p.width <= 0 || p.height <= 0) throw std::runtime_error(at + " needs a positive \"width\" and \"height\"");
            w.grey.push_back(p);
        }
        // Touch and sound events have the same form and differ only in the level used when none is
        // given: 1 for a touch, 50 for a sound.
        auto events = [&](const char* key, std::vector<SimEvent>& out, double defLevel) {
            const auto& list = ListOf(root, key);
            for (size_t i = 0; i < list.size(); ++i) {
                std::string at = Item(key, i);
                if (!list[i].is_object()) throw std::runtime_error(at + " must be an object");
                SimEvent e;
                if (!list[i].contains("at")) throw std::runtime_error(at + " needs \"at\" (seconds after the start)");
                e.at = Num(list[i], "at", 0, at);
                e.duration = Num(list[i], "duration", 0.5, at);
                e.level = Num(list[i], "level", defLevel, at);
                // Left unset when the file gives none, which TouchAt takes as a touch from any
                // direction.
                if (list[i].contains("direction")) e.direction = ClampToInt(Num(list[i], "direction", 0, at));
                if (e.duration <= 0) throw std::runtime_error(at + ": \"duration\" must be positive");
                out.push_back(e);
            }
        };
        events("touch", w.touch, 1);
        events("sound", w.sound, 50);
        if (root.contains("readings")) {
            const auto& r = root.at("readings");
            if (!r.is_object()) throw std::runtime_error("\"readings\" must be an object of function code to value");
            for (auto it = r.begin(); it != r.end(); ++it) {
                const auto key = shell::NumberText::ReadInteger<uint16_t>(it.key());
                if (!key) throw std::runtime_error("readings: \"" + it.key() + "\" is not a function code (0 to 65535)");
                const int code = *key;
                // Creates the entry even if the list turns out empty, so a code that is named at
                // all has a reading (0) and not none.
                auto& list = w.readings[code];
                const std::string at = "readings[\"" + it.key() + "\"]";
                if (it.value().is_number()) {
                    // A plain number is a reading that holds from time 0 on.
                    list.emplace_back(0.0, Num(r, it.key().c_str(), 0, "readings"));
                } else if (it.value().is_array()) {
                    for (size_t i = 0; i < it.value().size(); ++i) {
                        const auto& e = it.value()[i];
                        std::string where = at + "[" + std::to_string(i) + "]";
                        if (!e.is_object() || !e.contains("at") || !e.contains("value"))
                            throw std::runtime_error(where + " needs \"at\" and \"value\"");
                        list.emplace_back(Num(e, "at", 0, where), Num(e, "value", 0, where));
                    }
                    // ReadingAt depends on this order by time. The sort is stable so that of two
                    // entries with the same time the one later in the file still wins.
                    std::stable_sort(list.begin(), list.end(),
                                     [](const auto& a, const auto& b) { return a.first < b.first; });
                } else {
                    throw std::runtime_error(at + " must be a number or a list of {\"at\", \"value\"}");
                }
            }
        }
        if (error) error->clear();
        return w;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

std::optional<SimWorld> SimWorld::Load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<SimWorld> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::error_code ec;
    // Checked by itself because on some systems a directory can be opened as a stream and would
    // fail only later, with a less clear message.
    if (std::filesystem::is_directory(path, ec)) return fail("world file \"" + path + "\" is a directory");
    std::ostringstream s;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) return fail("cannot open world file \"" + path + "\"");
        s << in.rdbuf();
    } catch (const std::exception& e) {
        return fail("cannot read world file \"" + path + "\": " + e.what());
    }
    std::string why;
    auto w = Parse(s.str(), &why);
    if (!w) return fail("world file \"" + path + "\": " + why);
    return w;
}

double SimWorld::DistanceAlong(double x, double y, double headingDeg) const {
    double rad = headingDeg * M_PI / 180.0;
    double dx = std::cos(rad), dy = std::sin(rad);
    // The ray starts at the robot's centre but the result counts from its edge, so the radius is
    // added here and taken off at the end. With nothing hit this gives exactly MAX_RANGE, and an
    // obstacle closer than the edge gives 0.
    double best = MAX_RANGE + ROBOT_RADIUS;
    for (const auto& o : obstacles) {
        auto t = o.radius > 0 ? RayCircle(x, y, dx, dy, o.x, o.y, o.radius) : RayBox(x, y, dx, dy, o);
        if (t) best = std::min(best, *t);
    }
    return std::clamp(best - ROBOT_RADIUS, 0.0, MAX_RANGE);
}

bool SimWorld::Collides(double x, double y) const {
    for (const auto& o : obstacles) {
        if (o.radius > 0) {
            if (std::hypot(x - o.x, y - o.y) < o.radius + ROBOT_RADIUS) return true;
        } else {
            // The point of the box nearest to the robot's centre. For a box with x 30 to 50 and y
            // -10 to 10 and a centre at (20, 0) that is (30, 0), 10 away. A centre inside the box
            // is its own nearest point, at distance 0. Just touching, at exactly the radius, is
            // not a collision.
            double cx = std::clamp(x, o.x, o.x + o.width), cy = std::clamp(y, o.y, o.y + o.height);
            if (std::hypot(x - cx, y - cy) < ROBOT_RADIUS) return true;
        }
    }
    return false;
}

double SimWorld::GreyAt(double x, double y) const {
    // Patches are gone through in file order and the last match stays, so a later patch lies on
    // top of an earlier one; outside all of them the floor value counts.
    double v = floor;
    for (const auto& p : grey)
        if (x >= p.x && x <= p.x + p.width && y >= p.y && y <= p.y + p.height) v = p.value;
    return v;
}

// The first matching event in file order decides, even if a later one has a higher level.
// Directions are compared only when both the event and the caller give one.
double SimWorld::TouchAt(double t, std::optional<int> direction) const {
    for (const auto& e : touch)
        if (e.ActiveAt(t) && (!e.direction || !direction || *e.direction == *direction)) return e.level;
    return 0;
}

std::optional<double> SimWorld::ReadingAt(int code, double t) const {
    auto it = readings.find(code);
    if (it == readings.end()) return std::nullopt;
    // The last entry that has begun counts. With 5 from second 0 and 9 from second 2, t = 1 gives
    // 5 and t = 2 gives 9; before the first entry the reading is 0. The small tolerance keeps a
    // clock summed from many steps from missing an entry by a rounding error.
    double v = 0;
    for (const auto& [from, value] : it->second)
        if (from <= t + 1e-9) v = value;
    return v;
}

// Overlapping sounds don't add up: the loudest one counts, and silence is 0.
double SimWorld::SoundAt(double t) const {
    double v = 0;
    for (const auto& e : sound)
        if (e.ActiveAt(t)) v = std::max(v, e.level);
    return v;
}

}  // namespace sim
