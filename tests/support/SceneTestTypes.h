// Components and records used by the reflection, scene and instantiate tests
// and by the scene fixtures under tests/fixtures/scenes/. Class names carry a
// prefix because every reflected name is unique in the program.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace scenetest {

enum class Mode { Idle, Spin, Bounce = 5 };

// Lifecycle calls of the test components, "Awake Cup", "OnEnable Cup", ...
std::vector<std::string>& CallLog();

struct Tuning {
    ENG_RECORD(Tuning)
    float delay = 0.5f;
    int count = 1;
    eng::Ref<eng::GameObject> focus;
};

class Spinner : public eng::MonoBehaviour {
    ENG_CLASS(Spinner, eng::MonoBehaviour)
public:
    float speed = 90;
    int turns = 0;
    uint8_t level = 0;
    bool clockwise = true;
    double precise = 0;
    std::string label;
    Mode mode = Mode::Idle;
    eng::Vec2 offset;
    eng::Vec3 axis{0, 0, 1};
    eng::Quat spin;
    eng::Color tint = eng::Color::white();
    eng::Rect area;
    std::vector<float> steps;
    Tuning tuning;
    std::vector<Tuning> stages;
    std::map<std::string, int> scores;
    eng::Ref<eng::GameObject> target;
    eng::Ref<Spinner> partner;
    eng::Ref<eng::Transform> anchor;
    eng::Ref<eng::Component> anything;
    std::vector<eng::Ref<eng::GameObject>> pieces;
    std::shared_ptr<eng::TextAsset> notes;

    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; }
    int spun() const { return spun_; }

    // Callable by name.
    void Reset() { turns = 0; }
    void SetTurns(int n) { turns = n; }
    void Scale(float f) { speed *= f; }
    void Rename(std::string s) { label = std::move(s); }
    void Follow(eng::GameObject* go) { target = go; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    float radius_ = 1;
    int spun_ = 7;
};

// A plain component without an enabled flag.
class Counter : public eng::Component {
    ENG_CLASS(Counter, eng::Component)
public:
    int value = 0;
    eng::Ref<Counter> next;
};

class Base : public eng::MonoBehaviour {
    ENG_CLASS(Base, eng::MonoBehaviour)
public:
    virtual void Act() = 0;
    int shared = 0;
};

class Derived : public Base {
    ENG_CLASS(Derived, Base)
public:
    void Act() override {}
    int own = 0;
};

}  // namespace scenetest
