// Point probes, rays and circle overlaps: what they find, in which order, and
// that they see transform changes at once; collider bounds from geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/SceneLoader.h"

using namespace eng;

namespace {

// Puts named colliders into a small World and compares the names that a query returns with an
// expected list, so most checks cover order as well as membership. Box, and Drawn on top of it,
// build the objects, and the two Names overloads turn colliders or ray hits into strings that
// gtest can print on failure. The Physics2D calls take no world argument, and most tests make them
// without a Tick after the setup, so the answers must come from the present transforms and not
// from the last step. The later tests turn to collider bounds, to the life of the PhysicsSystem
// and to the errors logged or returned for bad shape data.
class PhysicsQueryTest : public ::testing::Test {
protected:
    // The size is a full width and height, so the default box reaches half a unit to each side of
    // pos: at {0, 5} it spans y from 4.5 to 5.5. The distances and edge points in the tests below
    // are worked out from this.
    GameObject* Box(const std::string& name, Vec3 pos, Vec2 size = {1, 1}, Transform* parent = nullptr) {
        GameObject* go = world.CreateGameObject(name, parent);
        go->transform().setPosition(pos);
        go->AddComponent<BoxCollider2D>()->setSize(size);
        return go;
    }
    // The boxes start at x = y = 0 and so overlap, which leaves sorting order, z and creation
    // order to decide their rank. A test that needs one elsewhere moves it afterwards.
    GameObject* Drawn(const std::string& name, int order, float z = 0) {
        GameObject* go = Box(name, {0, 0, z});
        go->AddComponent<SpriteRenderer>()->sortingOrder = order;
        return go;
    }
    static std::vector<std::string> Names(const std::vector<Collider2D*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->gameObject().name);
        return out;
    }
    static std::vector<std::string> Names(const std::vector<RaycastHit2D>& hits) {
        std::vector<std::string> out;
        for (auto& h : hits) out.push_back(h.collider->gameObject().name);
        return out;
    }

    // GoogleTest builds a new fixture object for each test, so colliders made in one test are gone
    // before the next one queries.
    World world;
};

TEST_F(PhysicsQueryTest, PointProbeIsTopMostFirstAndSkipsTheIgnoreLayer) {
    Drawn("Low", 0);
    Drawn("High", 5)->GetComponent<BoxCollider2D>()->setIsTrigger(true);  // triggers count
    Drawn("LowLater", 0);
    Drawn("Near", 0, -1);  // same order, nearer the camera: drawn later
    GameObject* bare = Box("Bare", {0, 0});
    Box("BareChild", {0, 0}, {1, 1}, &bare->transform());
    // The layer is set after the collider was added, and the query must still respect it.
    Box("Ignored", {0, 0})->layer = Physics2D::IgnoreRaycastLayer;
    Box("Elsewhere", {5, 0});

    // Sorting order 5 comes first. Among the three at order 0, the smaller z wins, then the later
    // created, so LowLater precedes Low. The two boxes without a renderer follow the drawn ones,
    // here in creation order.
    const std::vector<std::string> expected{"High", "Near", "LowLater", "Low", "Bare", "BareChild"};
    EXPECT_EQ(Names(Physics2D::OverlapPointAll({0.1f, 0.1f})), expected);
    EXPECT_EQ(Physics2D::OverlapPoint({0.1f, 0.1f})->gameObject().name, "High");
    // A ray without direction probes the point: the same colliders in the same order, at distance 0.
    const auto hits = Physics2D::RaycastAll({0.1f, 0.1f}, {0, 0});
    EXPECT_EQ(Names(hits), expected);
    for (const auto& h : hits) EXPECT_EQ(h.distance, 0.f);
    EXPECT_EQ(Physics2D::Raycast({0.1f, 0.1f}, {0, 0}).collider, Physics2D::OverlapPoint({0.1f, 0.1f}));

    auto all = Names(Physics2D::OverlapPointAll({0.1f, 0.1f}, Physics2D::AllLayers));
    // Naming the layers explicitly brings the skipped object back. It has no renderer and was
    // created after Bare and BareChild, so it ranks last among the hits.
    EXPECT_EQ(all.back(), "Ignored");
    EXPECT_EQ(all.size(), expected.size() + 1);
}

// A mask holds one bit per layer, so 1 << 8 selects layer 8 alone. The box named Default answers
// to bit 0 because its layer was left unset.
TEST_F(PhysicsQueryTest, LayerMasksSelectLayers) {
    Box("Default", {0, 0});
    Box("Eight", {0, 0})->layer = 8;
    EXPECT_EQ(Names(Physics2D::OverlapPointAll({0, 0}, 1 << 8)), (std::vector<std::string>{"Eight"}));
    EXPECT_EQ(Names(Physics2D::OverlapPointAll({0, 0}, 1 << 0)), (std::vector<std::string>{"Default"}));
    EXPECT_TRUE(Physics2D::OverlapPointAll({0, 0}, 1 << 3).empty());
    EXPECT_EQ(Names(Physics2D::OverlapCircleAll({0, 0}, 0.2f, 1 << 8)), (std::vector<std::string>{"Eight"}));
    // Layer 40 has no bit in a 32-bit mask, so the answer is false even for AllLayers. Shifting a
    // 32-bit int by 40 would be undefined behaviour in C++.
    EXPECT_FALSE(LayerInMask(40, Physics2D::AllLayers));
}

TEST_F(PhysicsQueryTest, PointsInRotatedAndScaledShapes) {
    GameObject* diamond = Box("Diamond", {0, 0});
    diamond->transform().setEulerAngles({0, 0, 45});
    GameObject* ball = world.CreateGameObject("Ball");
    ball->transform().setPosition({10, 0});
    ball->transform().setLocalScale({2, 0.5f, 1});  // circles stay round, by the larger scale
    ball->AddComponent<CircleCollider2D>()->setRadius(1);
    struct Case {
        Vec2 p;
        const char* hit;
    } cases[] = {
        {{0.70f, 0}, "Diamond"}, {{0.72f, 0}, nullptr},   {{0.5f, 0.5f}, nullptr}, {{0, -0.7f}, "Diamond"},
        {{10, 1.9f}, "Ball"},    {{11.9f, 0}, "Ball"},    {{12.1f, 0}, nullptr},
        {{0.5f, 0}, "Diamond"},  // inside, away from the edges
    };
    for (const auto& c : cases) {
        Collider2D* got = Physics2D::OverlapPoint(c.p);
        EXPECT_EQ(got ? got->gameObject().name : std::string("none"), c.hit ? c.hit : "none") << c.p.x << "," << c.p.y;
    }
    // A point on the edge counts.
    GameObject* square = Box("Square", {20, 0});
    // The right edge lies at 20 + 0.5 = 20.5, which a float holds exactly, so no rounding decides
    // this case.
    EXPECT_EQ(Physics2D::OverlapPoint({20.5f, 0}), square->GetComponent<Collider2D>());
}

TEST_F(PhysicsQueryTest, RaysSortByDistanceWithTheContainingColliderFirst) {
    Box("Start", {0, 8});
    Box("Upper", {0, 5});
    Box("Middle", {0, 2});
    Box("Lower", {0, -1});
    Box("Aside", {3, 5});
    GameObject* tieLow = Drawn("TieLow", 0);
    tieLow->transform().setPosition({0, -4});
    GameObject* tieHigh = Drawn("TieHigh", 3);
    tieHigh->transform().setPosition({0, -4});

    // The direction has length 2, yet distances are expected in world units: Upper's top edge is
    // at 5.5, which gives 8 - 5.5 = 2.5 and not 1.25. Start contains the origin and so reports 0.
    // The two tied boxes both begin at y = -3.5, distance 11.5, and the sorting order puts TieHigh
    // first.
    const auto hits = Physics2D::RaycastAll({0, 8}, {0, -2}, 40);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"Start", "Upper", "Middle", "Lower", "TieHigh", "TieLow"}));
    const float expectedDistance[] = {0, 2.5f, 5.5f, 8.5f, 11.5f, 11.5f};
    for (std::size_t i = 0; i < hits.size(); ++i) EXPECT_NEAR(hits[i].distance, expectedDistance[i], 1e-4f) << i;
    // The hit point lies on the edge where the ray enters, and the normal points back up towards
    // the ray's origin.
    EXPECT_NEAR(hits[1].point.y, 5.5f, 1e-4f);
    EXPECT_NEAR(hits[1].normal.y, 1.f, 1e-4f);
    EXPECT_EQ(Physics2D::Raycast({0, 8}, {0, -1}, 40).collider, hits[0].collider);

    // A length of 6 ends at y = 2, just past Middle's top edge at distance 5.5 and short of Lower
    // at 8.5.
    EXPECT_EQ(Names(Physics2D::RaycastAll({0, 8}, {0, -1}, 6)), (std::vector<std::string>{"Start", "Upper", "Middle"}));
    EXPECT_EQ(Names(Physics2D::RaycastAll({0, 9}, {0, -1})).front(), "Start");  // endless ray from outside
    tieHigh->layer = Physics2D::IgnoreRaycastLayer;
    EXPECT_EQ(Names(Physics2D::RaycastAll({0, 8}, {0, -1})).back(), "TieLow");
    EXPECT_TRUE(Physics2D::RaycastAll({0, 8}, {1, 0}, 1).size() == 1);  // only the start box
}

// Touching's left edge is at 1.5 - 0.5 = 1, exactly the circle's radius, and is left out.
// Overlapping reaches x = -0.9, and Ball's centre is 1.9 away while the radii add up to 2.
TEST_F(PhysicsQueryTest, CircleOverlapNeedsMoreThanTouching) {
    Box("Touching", {1.5f, 0});  // its left edge meets the circle
    Box("Overlapping", {-1.4f, 0});
    GameObject* ball = world.CreateGameObject("Ball");
    ball->transform().setPosition({0, 1.9f});
    ball->AddComponent<CircleCollider2D>()->setRadius(1);
    EXPECT_EQ(Names(Physics2D::OverlapCircleAll({0, 0}, 1)), (std::vector<std::string>{"Overlapping", "Ball"}));
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 1)->gameObject().name, "Overlapping");
    EXPECT_EQ(Physics2D::OverlapCircle({5, 5}, 1), nullptr);
}

TEST_F(PhysicsQueryTest, QueriesSeeTransformChangesAtOnce) {
    GameObject* box = Box("Box", {0, 0});
    // This query finds the box at the origin first, so the checks after the move fail if its old
    // place is still remembered.
    EXPECT_NE(Physics2D::OverlapPoint({0, 0}), nullptr);
    box->transform().setPosition({4, 0});  // no frame in between
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    EXPECT_NE(Physics2D::OverlapPoint({4, 0}), nullptr);
    // Scale rebuilds the shape.
    EXPECT_EQ(Physics2D::OverlapPoint({4.9f, 0}), nullptr);
    // The box now spans x from 3 to 5 instead of 3.5 to 4.5, which brings 4.9 inside.
    box->transform().setLocalScale({2, 2, 1});
    EXPECT_NE(Physics2D::OverlapPoint({4.9f, 0}), nullptr);
    // So does a parent's scale, and a size change.
    GameObject* parent = world.CreateGameObject("Parent");
    box->transform().SetParent(&parent->transform());
    // The parent sits at the origin, so halving it moves the box from x = 4 to 2 and brings its
    // scale back to 1. It then spans 1.5 to 2.5, and a width of 3 widens that to 0.5 to 3.5.
    parent->transform().setLocalScale({0.5f, 0.5f, 1});
    EXPECT_EQ(Physics2D::OverlapPoint({2.9f, 0}), nullptr);
    EXPECT_NE(Physics2D::OverlapPoint({2.4f, 0}), nullptr);
    box->GetComponent<BoxCollider2D>()->setSize({3, 1});
    EXPECT_NE(Physics2D::OverlapPoint({2.7f, 0}), nullptr);
}

// Extents are half sizes of the upright box around the shape. A 2 by 1 box turned by 90 degrees
// gives {0.5, 1}. A scale of {2, 3} moves the offset of 1 to a centre of 2 and gives {1, 1.5}. A
// scale of -1 flips the centre to -1 but must leave the extents positive.
TEST_F(PhysicsQueryTest, BoundsComeFromTheGeometry) {
    struct Case {
        const char* name;
        Vec3 position, euler, scale;
        Vec2 size, offset;
        Vec3 center, extents;
    } cases[] = {
        {"Plain", {1, 2, 3}, {}, {1, 1, 1}, {2, 1}, {}, {1, 2, 3}, {1, 0.5f, 0}},
        {"Turned90", {1, 2}, {0, 0, 90}, {1, 1, 1}, {2, 1}, {}, {1, 2}, {0.5f, 1, 0}},
        {"Turned45", {}, {0, 0, 45}, {1, 1, 1}, {1, 1}, {}, {}, {0.70711f, 0.70711f, 0}},
        {"ScaledOffset", {}, {}, {2, 3, 1}, {1, 1}, {1, 0}, {2, 0}, {1, 1.5f, 0}},
        {"Mirrored", {}, {}, {-1, 1, 1}, {1, 1}, {1, 0}, {-1, 0}, {0.5f, 0.5f, 0}},
    };
    for (const auto& c : cases) {
        GameObject* go = world.CreateGameObject(c.name);
        go->transform().setPosition(c.position);
        go->transform().setEulerAngles(c.euler);
        go->transform().setLocalScale(c.scale);
        auto* box = go->AddComponent<BoxCollider2D>();
        box->setSize(c.size);
        box->setOffset(c.offset);
        box->setEnabled(false);  // defined while disabled too
        const Bounds b = box->bounds();
        EXPECT_TRUE(b.center == c.center) << c.name << " centre " << b.center.x << "," << b.center.y << "," << b.center.z;
        EXPECT_NEAR(b.extents.x, c.extents.x, 1e-4f) << c.name;
        EXPECT_NEAR(b.extents.y, c.extents.y, 1e-4f) << c.name;
    }
    // Circles scale by the larger axis; a template's collider (never simulated) has bounds too.
    GameObject* tmpl = world.CreateTemplateObject("Template", nullptr);
    tmpl->transform().setLocalScale({1, 3, 1});
    auto* circle = tmpl->AddComponent<CircleCollider2D>();
    circle->setRadius(0.5f);
    EXPECT_NEAR(circle->bounds().extents.x, 1.5f, 1e-5f);
    // The collider's own OverlapPoint asks its geometry directly: radius 0.5 * 3 = 1.5 covers 1.4.
    // The Physics2D query below sees simulated colliders and finds nothing at the same point.
    EXPECT_TRUE(circle->OverlapPoint({0, 1.4f}));
    EXPECT_EQ(Physics2D::OverlapPoint({0, 1.4f}), nullptr);  // neither it nor the disabled ones are simulated
}

TEST_F(PhysicsQueryTest, TheSystemComesAndGoesWithPhysicsComponents) {
    // Before the first collider there is no system to ask, and a query must answer null.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    GameObject* a = Box("A", {0, 0});
    ASSERT_NE(PhysicsSystem::Find(world), nullptr);
    a->GetComponent<BoxCollider2D>()->setEnabled(false);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    EXPECT_TRUE(a->GetComponent<BoxCollider2D>()->OverlapPoint({0, 0}));  // geometry still answers
    Destroy(a);
    world.Tick(0.02);
    EXPECT_EQ(PhysicsSystem::Find(world), nullptr);
}

TEST_F(PhysicsQueryTest, BadShapeDataLogsOnceAndHasNoShape) {
    LogCapture log;
    GameObject* go = world.CreateGameObject("Bad");
    auto* circle = go->AddComponent<CircleCollider2D>();
    circle->setRadius(-1);
    auto* poly = go->AddComponent<PolygonCollider2D>();
    poly->setPaths({{{0, 0}, {1, 0}}, {{2, 0}, {3, 0}, {3, 1}}});
    // Three steps run over the same bad data, so an error repeated per frame would push the count
    // below past 2.
    for (int i = 0; i < 3; ++i) world.Tick(0.02);
    EXPECT_TRUE(log.ContainsError("CircleCollider2D on 'Bad': radius must be finite and not negative"));
    EXPECT_TRUE(log.ContainsError("PolygonCollider2D on 'Bad': paths[0] a path needs at least 3 points, found 2"));
    int errors = 0;
    for (const auto& l : log.lines()) errors += l.level == LogLevel::Error;
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    // The triangle's slanted edge is at y = 0.9 for x = 2.9, so y = 0.5 lies inside it. A bad path
    // does not take the other paths of the same collider with it.
    EXPECT_EQ(Physics2D::OverlapPoint({2.9f, 0.5f}), poly);  // the good path still works
    EXPECT_TRUE(circle->bounds().extents == Vec3{});
    // NaN values are refused the same way.
    circle->setRadius(NAN);
    go->transform().setPosition({NAN, 0});
    world.Tick(0.02);
    EXPECT_EQ(Physics2D::OverlapPoint({2.9f, 0.5f}), nullptr);
}

TEST_F(PhysicsQueryTest, SceneDataIsReadAndBadValuesNameTheirField) {
    SceneLoadOptions opt;
    opt.runValidateHooks = true;
    auto good = SceneLoader::Load(PP_TEST_FIXTURES "/physics/colliders.json", world, opt);
    ASSERT_TRUE(good.ok()) << FormatErrors(good.errors);
    GameObject* crate = world.FindByPath("Crate");
    ASSERT_NE(crate, nullptr);
    auto* box = crate->GetComponent<BoxCollider2D>();
    EXPECT_TRUE(box->isTrigger());
    EXPECT_TRUE(box->size() == Vec2(2, 0.5f));
    EXPECT_TRUE(box->offset() == Vec2(0, 1));
    auto* rb = crate->GetComponent<Rigidbody2D>();
    EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Kinematic);
    EXPECT_FLOAT_EQ(rb->gravityScale(), 0.7f);
    EXPECT_TRUE(rb->freezeRotation());
    EXPECT_EQ(world.FindByPath("Stamp")->GetComponent<PolygonCollider2D>()->paths().size(), 1u);
    EXPECT_NE(Physics2D::OverlapPoint({0, 1}), nullptr);

    // The bad scene goes into a World of its own, apart from the objects the good one created.
    World other;
    auto bad = SceneLoader::Load(PP_TEST_FIXTURES "/physics/bad_colliders.json", other, opt);
    ASSERT_FALSE(bad.ok());
    const std::string text = FormatErrors(bad.errors);
    // The four messages must appear together in one text, so loading cannot stop at the first bad
    // field. The path index counts from 0: paths[1] is the second path.
    for (const char* expected : {"component 'CircleCollider2D': field 'radius': must be at least 0 (is -0.5)",
                                 "component 'BoxCollider2D': field 'size': must be finite and not negative",
                                 "component 'PolygonCollider2D': field 'paths[1]': a path needs at least 3 points, found 2",
                                 "component 'Rigidbody2D': field 'mass': must be greater than 0 (is 0)"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin:\n" << text;
}

}  // namespace
