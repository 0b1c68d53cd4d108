/*
 * Parses small worlds from JSON text and checks what the simulated sensors would read in them. The
 * first test asks one world for distances, collisions, floor grey, touch, sound and fixed
 * readings. The second checks that a bad world gives no result and a reason that names the faulty
 * entry.
 */
#include "sim/SimWorld.h"

#include <gtest/gtest.h>

TEST(SimWorldTest, ReadsObstaclesPatchesAndEvents) {
    std::string why;
    auto w = sim::SimWorld::Parse(R"({"robot":{"x":1,"y":2,"heading":90},"floor":5,
        "obstacles":[{"x":0,"y":50,"radius":10},{"x":-10,"y":-40,"width":20,"height":5}],
        "grey":[{"x":0,"y":0,"width":10,"height":10,"value":80}],
        "touch":[{"at":1,"duration":0.5}],"sound":[{"at":2,"level":70}],"readings":{"0":7}})",
                                  &why);
    ASSERT_TRUE(w) << why;
    EXPECT_EQ(w->startHeading, 90);
    // Heading 90 points along +y: the circle's near edge is at 50 - 10 = 40, less the robot's own
    // radius.
    EXPECT_NEAR(w->DistanceAlong(0, 0, 90), 50 - 10 - sim::SimWorld::ROBOT_RADIUS, 1e-6);
    // The box spans y from -40 to -35, so x and y name its lowest corner and the near edge is 35
    // away.
    EXPECT_NEAR(w->DistanceAlong(0, 0, 270), 35 - sim::SimWorld::ROBOT_RADIUS, 1e-6);
    EXPECT_EQ(w->DistanceAlong(0, 0, 0), sim::SimWorld::MAX_RANGE);
    EXPECT_TRUE(w->Collides(0, 35));
    EXPECT_FALSE(w->Collides(0, 25));
    EXPECT_EQ(w->GreyAt(5, 5), 80);
    // Outside the patch the floor value of 5 applies.
    EXPECT_EQ(w->GreyAt(15, 5), 5);
    EXPECT_EQ(w->TouchAt(1.2, 2), 1);
    // The touch covers 1 up to but not including 1.5.
    EXPECT_EQ(w->TouchAt(1.5, std::nullopt), 0);
    EXPECT_EQ(w->SoundAt(2.1), 70);
    EXPECT_EQ(w->ReadingAt(0, 0), 7);
    EXPECT_FALSE(w->ReadingAt(567, 0));
}

TEST(SimWorldTest, RefusesABadWorldWithItsReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    for (auto c : std::vector<Case>{{"[1]", "must be a JSON object"},
                                    {"{\"obstacles\":{}}", "\"obstacles\" must be a list"},
                                    {"{\"obstacles\":[{\"x\":1}]}", "obstacles[0] needs a \"radius\""},
                                    {"{\"grey\":[{\"x\":\"a\"}]}", "grey[0]: \"x\" must be a number"},
                                    {"{\"touch\":[{\"duration\":1}]}", "touch[0] needs \"at\""},
                                    {"{\"readings\":{\"x\":1}}", "\"x\" is not a function code"},
                                    {"{", "parse error"}}) {
        std::string why;
        EXPECT_FALSE(sim::SimWorld::Parse(c.json, &why)) << c.json;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.json << ": " << why;
    }
}
