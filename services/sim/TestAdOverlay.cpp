/*
 * Draws a banner strip, a full-screen test ad and a consent dialog on a canvas of its own, and
 * takes the pointer input while one of the last two is up. Calls such as ShowFullscreen() and
 * Close() change the state in Impl, then Refresh() copies it into the widgets. Pointer events
 * enter through Capture(), which pairs a press with its release and hands the target to
 * Activate(). That queues a reaction in pending, and Frame() runs it in the next Input phase and
 * refreshes again. CoverNow() tells touch scripts what is on top and what to tap.
 */
#include "services/sim/TestAdOverlay.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/TouchScript.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/text/UIText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace svc::sim {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Ref;
using eng::RectTransform;
using eng::UIText;
using eng::Vec2;

constexpr float kCloseSize = 160;
constexpr float kMaxCloseDelay = 3600;  // a close button that never works would trap the player
constexpr Color kTextDark{0.12f, 0.12f, 0.14f, 1};
constexpr Color kBannerGrey{0.56f, 0.57f, 0.6f, 1};

// Drops spaces, underscores and hyphens as well, so "App Open", "app_open" and "APP-OPEN" all
// become "appopen".
std::string Lower(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '_' && c != '-') out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The source is tested before the format, so an AdMob view is blue whatever its format. An unknown
// format, or the empty view Build() passes, gets the grey.
Color PanelColor(const AdView& v) {
    if (Lower(v.source) == "admob") return {0.18f, 0.44f, 0.86f, 1};
    const std::string f = Lower(v.format);
    if (f == "interstitial" || f == "inter") return {0.95f, 0.55f, 0.14f, 1};
    if (f == "rewarded") return {0.48f, 0.25f, 0.75f, 1};
    if (f == "appopen") return {0.17f, 0.6f, 0.35f, 1};
    return {0.3f, 0.33f, 0.38f, 1};
}

// The sign is split off so that it lands before the dollar: -0.0123 gives "-$0.0123".
std::string RevenueText(double r) {
    if (std::isnan(r)) return "NaN";
    if (std::isinf(r)) return r > 0 ? "+Inf" : "-Inf";
    char buf[48];
    std::snprintf(buf, sizeof buf, r < 0 ? "-$%.4f" : "$%.4f", std::abs(r));
    return buf;
}

// Whole seconds still to wait, as shown on a countdown (0.2 s left shows 1).
int SecondsLeft(double left) { return std::max(1, int(std::ceil(left - 1e-9))); }

std::shared_ptr<eng::Sprite> CircleSprite() {
    constexpr int d = 128;
    auto tex = std::make_shared<eng::Texture2D>(d, d, false);
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < d; ++x) {
            const float dx = float(x) + 0.5f - d / 2.f, dy = float(y) + 0.5f - d / 2.f;
            // The alpha falls from 1 to 0 over the last pixel of the radius, which smooths the
            // edge: at 63.5 from the middle it is 0.5, from 64 on it is 0.
            const float a = std::clamp(d / 2.f - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
            tex->SetPixel(x, y, {1, 1, 1, a});
        }
    tex->Apply(false);
    return eng::Sprite::Create(tex, {0, 0, float(d), float(d)});
}

// One line that shrinks to fit its rectangle (long AdMob unit ids).
void SetLine(UIText* t, const std::string& text, float maxSize) {
    // A change of room or maxSize alone does not fit the line again. A caller that needs this has
    // to change the text first, as Refresh() does when the banner height changes.
    if (!t || (t->text() == text && !t->wrap())) return;  // already fitted (refreshed every frame)
    t->setWrap(false);
    t->setText(text);
    t->setFontSize(maxSize);
    const float width = t->mesh().preferredSize().x;
    const RectTransform* rt = t->rectTransform();
    const float room = rt ? rt->rect().width : width;
    // The width was measured at maxSize, so the ratio scales that size, less 2% as a margin: 1000
    // wide in a room of 900 turns 52 into about 45.9. The floor of 12 means an extremely long text
    // can still be wider than its room.
    if (width > room && width > 0) t->setFontSize(std::max(12.f, maxSize * room / width * 0.98f));
}

}  // namespace

struct TestAdOverlay::Impl {
    enum class Target { None, Close, Accept, Reject, Banner };

    struct Ad {
        int id = 0;
        AdView view;
        std::function<void(bool)> onClose;
        double shownAt = 0;
        double closeAt = 0;   // real time the close button starts to work
        double rewardAt = -1;  // real time of the reward; < 0: no reward
        // Set by Refresh() when rewardAt has passed, or by MarkRewardEarned(). Once set it stays,
        // even if SetRewardProgress() moves rewardAt later.
        bool earned = false;
        bool closing = false;  // a close is queued
    };

    explicit Impl(eng::World& w) : world(w) {}

    eng::World& world;
    Ref<GameObject> root, fullscreen, closeButton, banner, consent, accept, reject;
    Ref<eng::Image> panel, closeImage;
    Ref<UIText> title, kind, unit, revenue, reward, rewardNote, footer, closeLabel, bannerText;

    std::vector<Ad> ads;  // the stack; the last is drawn
    int nextId = 1;
    bool bannerUp = false;
    AdView bannerView;
    std::function<void()> bannerClick;
    float bannerH = kDefaultBannerHeight;
    // consentAnswered goes up with the first tap and is cleared by ShowConsent(). Between the tap
    // and its queued reaction it stops a second answer.
    bool consentUp = false, consentAnswered = false;
    std::function<void(bool)> onAnswer;

    std::map<int, Target> owned;  // fingers the overlay took, and the button each went down on
    std::vector<std::function<void()>> pending;  // reactions for the next Input phase
    // What Modal() gave at the last UpdateModal(), kept to notice the step from no modal view to
    // one.
    bool modal = false;
    int captureId = 0, hookId = 0, probeId = 0;

    double now() const { return world.clock().realtime; }
    bool Modal() const { return !ads.empty() || consentUp; }
    // The pointer holds only until ads next changes, since the vector may move its elements. An id
    // that has been closed gives nullptr.
    Ad* Find(int id) {
        for (auto& a : ads)
            if (a.id == id) return &a;
        return nullptr;
    }
    bool CloseWorks(const Ad& a) const { return now() >= a.closeAt; }

    GameObject* Make(const char* name, GameObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos,
                     Vec2 size) {
        // The type argument gives the object a RectTransform, which the cast below relies on.
        GameObject* go = world.CreateGameObject(name, parent ? &parent->transform() : nullptr,
                                                &RectTransform::StaticType());
        auto& rt = static_cast<RectTransform&>(go->transform());
        rt.SetAnchors(anchorMin, anchorMax);
        rt.setPivot(pivot);
        rt.setSizeDelta(size);
        rt.setAnchoredPosition(pos);
        return go;
    }
    eng::Image* AddImage(GameObject* go, Color c) {
        auto* img = go->AddComponent<eng::Image>();
        img->setColor(c);
        // Taps are matched against rectangles in TargetAt(), not through the canvas's raycasts.
        img->raycastTarget = false;
        return img;
    }
    UIText* AddText(GameObject* go, float size, Color c, const std::string& text = {}) {
        auto* t = go->AddComponent<UIText>();
        t->setFontSize(size);
        t->setColor(c);
        t->setAlignment(eng::TextAlignment::Center);
        t->raycastTarget = false;
        t->setText(text);
        return t;
    }
    // A text line across the parent, `fromTop` canvas units below its top edge.
    UIText* Line(const char* name, GameObject* parent, float fromTop, float height, float size, Color c) {
        // The anchors span the parent's width and the size of -80 takes 40 off at both sides. The
        // pivot is on the top edge, so a line at 300 with height 240 reaches down to 540.
        GameObject* go = Make(name, parent, {0, 1}, {1, 1}, {0.5f, 1}, {0, -fromTop}, {-80, height});
        return AddText(go, size, c);
    }

    void Build();
    std::optional<eng::TouchScript::Cover> CoverNow() const;
    void Refresh();
    void UpdateModal();
    Target TargetAt(Vec2 p) const;
    void Activate(Target t);
    bool Capture(const eng::RawPointerEvent& e);
    void Frame();
};

void TestAdOverlay::Impl::Build() {
    GameObject* r = world.CreateGameObject("TestAds", nullptr, &RectTransform::StaticType());
    root = r;
    auto* canvas = r->AddComponent<eng::Canvas>();
    canvas->renderMode = eng::Canvas::RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = kSortingOrder;
    const Color white = Color::white();

    // Banner first: the full-screen panel and the dialog draw over it.
    GameObject* b = Make("Banner", r, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, bannerH});
    banner = b;
    AddImage(b, kBannerGrey);
    GameObject* bt = Make("Label", b, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, 0});
    bannerText = AddText(bt, 40, white);
    // The banner, the ad and the dialog all start inactive; Refresh() turns them on when their
    // state says so.
    b->SetActive(false);

    GameObject* f = Make("Fullscreen", r, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    fullscreen = f;
    panel = AddImage(f, PanelColor({}));
    title = Line("Title", f, 300, 240, 190, white);
    title->setOutlineWidth(8);
    title->setOutlineColor({0, 0, 0, 0.35f});
    kind = Line("Kind", f, 600, 110, 76, white);
    unit = Line("Unit", f, 730, 80, 52, white);
    revenue = Line("Revenue", f, 820, 80, 52, white);
    GameObject* rw = Make("Reward", f, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -80}, {-80, 150});
    reward = AddText(rw, 96, white);
    reward->setOutlineWidth(6);
    reward->setOutlineColor({0, 0, 0, 0.35f});
    GameObject* rn = Make("RewardNote", f, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -200}, {-80, 80});
    rewardNote = AddText(rn, 46, white);
    GameObject* ft = Make("Footer", f, {0, 0}, {1, 0}, {0.5f, 0}, {0, 150}, {-80, 140});
    footer = AddText(ft, 44, {1, 1, 1, 0.85f}, "Simulated ad for testing\nTap X to close");

    // Anchor and pivot are both the top right corner, so the button sits 40 units in from both
    // edges whatever the canvas size.
    GameObject* c = Make("Close", f, {1, 1}, {1, 1}, {1, 1}, {-40, -40}, {kCloseSize, kCloseSize});
    closeButton = c;
    closeImage = AddImage(c, white);
    closeImage->setSprite(CircleSprite());
    GameObject* cl = Make("Label", c, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 4}, {0, 0});
    closeLabel = AddText(cl, 88, kTextDark, "X");
    f->SetActive(false);

    GameObject* k = Make("Consent", r, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    consent = k;
    AddImage(k, {0, 0, 0, 0.62f});
    GameObject* p = Make("Panel", k, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {920, 820});
    AddImage(p, {0.97f, 0.97f, 0.98f, 1});
    Line("Title", p, 60, 150, 58, kTextDark)->setText("Simulated consent\n(GDPR region)");
    Line("Body", p, 250, 300, 40, {0.25f, 0.25f, 0.3f, 1})
        ->setText("May the ads in this game be personalised? This stands in for the ad network's "
                  "consent form: nothing is sent anywhere, the answer only goes into the run's log.");
    // Centres at +200 and -200 with a width of 360 leave a gap of 40 between Accept and Reject.
    GameObject* a = Make("Accept", p, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {200, 70}, {360, 150});
    accept = a;
    AddImage(a, {0.17f, 0.6f, 0.35f, 1});
    AddText(Make("Label", a, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), 56, white, "Accept");
    GameObject* j = Make("Reject", p, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {-200, 70}, {360, 150});
    reject = j;
    AddImage(j, {0.45f, 0.46f, 0.5f, 1});
    AddText(Make("Label", j, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), 56, white, "Reject");
    k->SetActive(false);
}

// Derives the widgets from the state and the clock, so it can run after a change and again in each
// frame. It also changes state in one place: the reward of the top ad is marked as earned when its
// time has passed. An ad lower in the stack gets that mark when it comes back to the top.
void TestAdOverlay::Impl::Refresh() {
    if (!root) return;
    const double t = now();
    if (GameObject* b = banner.get()) {
        if (bannerUp) {
            auto& rt = static_cast<RectTransform&>(b->transform());
            if (rt.sizeDelta().y != bannerH) {
                rt.setSizeDelta({0, bannerH});
                if (UIText* l = bannerText.get()) l->setText("");  // re-fit to the new height
            }
            // The font follows the strip's height within limits: a height of 100 gives 36, while
            // 160 would give 57.6 and is held at 48.
            SetLine(bannerText.get(), "TEST BANNER · " + bannerView.source + " · " + bannerView.unit,
                    std::clamp(bannerH * 0.36f, 12.f, 48.f));
        }
        if (b->activeSelf() != bannerUp) b->SetActive(bannerUp);
    }
    if (GameObject* k = consent.get())
        if (k->activeSelf() != consentUp) k->SetActive(consentUp);

    GameObject* f = fullscreen.get();
    if (!f) return;
    if (ads.empty()) {
        if (f->activeSelf()) f->SetActive(false);
        return;
    }
    Ad& a = ads.back();
    if (a.rewardAt >= 0 && !a.earned && t >= a.rewardAt) a.earned = true;
    if (auto* p = panel.get()) p->setColor(PanelColor(a.view));
    if (auto* x = title.get()) x->setText("TEST AD");
    SetLine(kind.get(), a.view.source + " · " + a.view.format, 76);
    SetLine(unit.get(), "unit " + a.view.unit, 52);
    SetLine(revenue.get(), "network " + a.view.network + " · revenue " + RevenueText(a.view.revenue), 52);
    std::string rewardText, note;
    if (a.earned) {
        rewardText = "REWARD EARNED ✓";
        note = "You can close the ad now";
    } else if (a.rewardAt >= 0) {
        rewardText = "Reward in " + std::to_string(SecondsLeft(a.rewardAt - t)) + " s";
        note = "Closing before then loses the reward";
    }
    if (auto* x = reward.get()) x->setText(rewardText);
    if (auto* x = rewardNote.get()) x->setText(note);
    const bool works = CloseWorks(a);
    // The label counts down until the button works: with 2.3 s left it shows 3.
    if (auto* x = closeLabel.get()) x->setText(works ? "X" : std::to_string(SecondsLeft(a.closeAt - t)));
    if (auto* x = closeImage.get()) x->setColor(works ? Color::white() : Color{1, 1, 1, 0.45f});
    if (auto* x = footer.get())
        x->setText(works ? "Simulated ad for testing\nTap X to close" : "Simulated ad for testing\nThe X works in a moment");
    if (!f->activeSelf()) f->SetActive(true);
}

// What covers the game, for scripts that play as a player: the consent dialog
// is answered with Reject (nothing personalised); a full-screen ad is closed by
// its X once that works, a rewarded one only once its reward is earned (the
// player asked for the reward), unless it has none to give.
std::optional<eng::TouchScript::Cover> TestAdOverlay::Impl::CoverNow() const {
    // The dialog comes before the ads, as it is drawn over them and TargetAt() tests it first too.
    if (consentUp) {
        const GameObject* r = reject.get();
        // Once an answer is queued the path is empty: the dialog still counts as a cover, but
        // there is nothing left to tap.
        return eng::TouchScript::Cover{"the consent dialog", !consentAnswered && r ? r->path() : std::string()};
    }
    if (ads.empty()) return std::nullopt;
    const Ad& a = ads.back();
    eng::TouchScript::Cover c{"a test ad (" + a.view.source + " · " + a.view.format + ")", {}};
    // Looks at the clock as well as at earned, because earned may lag until the next Refresh().
    // With closeAt 5 s and rewardAt 15 s after the show, a player can use the X from 5 s on, but a
    // script gets its path from 15 s on.
    const bool rewardDue = a.rewardAt >= 0 && !a.earned && now() < a.rewardAt;
    if (const GameObject* x = closeButton.get(); x && CloseWorks(a) && !a.closing && !rewardDue) c.close = x->path();
    return c;
}

// Fingers the game holds end as Canceled when the first modal view comes up.
void TestAdOverlay::Impl::UpdateModal() {
    // Has to follow a change of ads or consentUp. If a close left modal at true, the next ad would
    // not cancel the fingers the game holds by then. A second ad stacked on the first cancels
    // nothing, as modal is already true.
    const bool up = Modal();
    if (up && !modal) eng::InputSystem::instance().CancelAll();
    modal = up;
}

// Tests the views from the top down. A miss inside the dialog or the ad returns None at once, so a
// tap cannot reach what lies below, such as a banner under an ad.
TestAdOverlay::Impl::Target TestAdOverlay::Impl::TargetAt(Vec2 p) const {
    auto in = [&](const Ref<GameObject>& go) {
        const GameObject* g = go.get();
        return g && static_cast<const RectTransform&>(g->transform()).ContainsScreenPoint(p);
    };
    if (consentUp) {
        if (in(accept)) return Target::Accept;
        if (in(reject)) return Target::Reject;
        return Target::None;
    }
    if (!ads.empty()) return in(closeButton) ? Target::Close : Target::None;
    if (bannerUp && in(banner)) return Target::Banner;
    return Target::None;
}

// Queues the reaction instead of running it, so callbacks do not run inside input dispatch. The
// flags closing and consentAnswered are set right away, so two taps before the next Frame() queue
// one reaction. The state is tested here because Back asks for Close without a hit on the button.
void TestAdOverlay::Impl::Activate(Target t) {
    switch (t) {
        case Target::None: break;
        case Target::Close: {
            if (ads.empty() || consentUp) break;
            Ad& a = ads.back();
            if (a.closing || !CloseWorks(a)) break;
            a.closing = true;
            // The reaction keeps the id and not the reference, since ads may be reallocated or
            // lose this entry before it runs.
            const int id = a.id;
            pending.push_back([this, id] {
                Ad* ad = Find(id);
                if (!ad) return;  // the SDK closed it meanwhile
                // The clock is asked again, so a reward that fell due since the last Refresh()
                // still counts as watched.
                const bool watched = ad->earned || (ad->rewardAt >= 0 && now() >= ad->rewardAt);
                // The callback is moved out before its ad is erased and called last, when stack,
                // input state and widgets agree again. It can therefore show the next ad itself.
                auto done = std::move(ad->onClose);
                std::erase_if(ads, [&](const Ad& x) { return x.id == id; });
                UpdateModal();
                Refresh();
                if (done) done(watched);
            });
            break;
        }
        case Target::Accept:
        case Target::Reject: {
            if (!consentUp || consentAnswered) break;
            consentAnswered = true;
            const bool yes = t == Target::Accept;
            pending.push_back([this, yes] {
                consentUp = false;
                auto done = std::move(onAnswer);
                // Cleared before done runs: if the callback opens a new dialog, the handler that
                // ShowConsent() stores is not wiped afterwards.
                onAnswer = {};
                UpdateModal();
                Refresh();
                if (done) done(yes);
            });
            break;
        }
        case Target::Banner:
            // Queues a copy of the callback, because HideBanner() may empty bannerClick before the
            // reaction runs.
            if (bannerUp && bannerClick) pending.push_back([fn = bannerClick] { fn(); });
            break;
    }
}

// Returns true for an event the overlay takes for itself. A finger belongs to it from the press to
// the release or cancel, even if the view that took it disappears in between.
bool TestAdOverlay::Impl::Capture(const eng::RawPointerEvent& e) {
    using K = eng::RawPointerKind;
    const bool m = Modal();
    const auto it = owned.find(e.fingerId);
    switch (e.kind) {
        case K::Down: {
            // Under a modal view a press is taken even when it hits no button, and stored as None.
            // Otherwise a press on the banner is the one kind taken.
            const Target t = TargetAt(e.position);
            if (m || t == Target::Banner) {
                owned[e.fingerId] = t;
                return true;
            }
            return false;
        }
        case K::Move: return m || it != owned.end();
        case K::Up:
            if (it != owned.end()) {
                const Target t = it->second;
                owned.erase(it);
                // Press and release have to be on the same target, so a finger that slides off the
                // X before lifting does nothing. The target was copied above because erase() ends
                // the iterator.
                if (t != Target::None && TargetAt(e.position) == t) Activate(t);
                return true;
            }
            // A finger that went down before the modal view came up is not in owned. Its release
            // is still taken, as UpdateModal() has already cancelled the game's fingers.
            return m;
        case K::Cancel:
            if (it != owned.end()) {
                owned.erase(it);
                return true;
            }
            return m;
        case K::Back:
            if (!m) return false;
            // With the dialog open, Back is taken but answers nothing; the choice has to come from
            // one of its buttons.
            if (!consentUp) Activate(Target::Close);  // only once the X works
            return true;
    }
    return false;
}

void TestAdOverlay::Impl::Frame() {
    // Reactions may queue more (a close that shows the next ad): run a snapshot.
    auto todo = std::move(pending);
    pending.clear();
    for (auto& fn : todo) {
        // One callback that throws is logged and the rest of the snapshot still runs. The
        // overlay's own state is already settled then, as the reactions call the callback last.
        try {
            fn();
        } catch (...) {
            eng::Debug::LogError("Exception in a test ad callback: " + eng::CurrentExceptionText());
        }
    }
    // Runs even when nothing was queued, which is what moves the countdowns on.
    Refresh();
}

TestAdOverlay::TestAdOverlay(eng::World& world) : impl_(std::make_unique<Impl>(world)) {
    // Comes before the registrations, so that their callbacks find the widgets in place.
    impl_->Build();
    // The three callbacks hold this plain pointer. It stays good because impl_ owns the object and
    // the destructor unregisters them first.
    Impl* impl = impl_.get();
    impl_->captureId = eng::InputSystem::instance().AddCapture([impl](const eng::RawPointerEvent& e) {
        return impl->Capture(e);
    });
    impl_->hookId = world.AddHook(eng::FramePhase::Input, [impl] { impl->Frame(); }, -50);
    impl_->probeId = eng::TouchScript::AddCoverProbe([impl] { return impl->CoverNow(); });
}

// The callbacks go first, while Impl still exists. The world is held by reference and used here,
// so it has to outlive the overlay. The root may already be gone, hence the test.
TestAdOverlay::~TestAdOverlay() {
    eng::TouchScript::RemoveCoverProbe(impl_->probeId);
    eng::InputSystem::instance().RemoveCapture(impl_->captureId);
    impl_->world.RemoveHook(impl_->hookId);
    if (GameObject* r = impl_->root.get()) impl_->world.DestroyImmediate(r);
}

// The new ad covers those shown before, which come back when it closes; their close and reward
// times keep running underneath. The returned id is what the later calls take.
int TestAdOverlay::ShowFullscreen(const AdView& view, std::function<void(bool watched)> onClose) {
    Impl& m = *impl_;
    Impl::Ad a;
    a.id = m.nextId++;
    a.view = view;
    a.onClose = std::move(onClose);
    a.shownAt = m.now();
    float delay = view.closeButtonAfterSeconds;
    // A negative, infinite or NaN delay lets the X work at once, while a finite one is capped:
    // 10000 s becomes 3600 s.
    if (!std::isfinite(delay) || delay < 0) delay = 0;
    a.closeAt = a.shownAt + std::min(delay, kMaxCloseDelay);
    // Any other value leaves rewardAt at -1, which means no reward. A value of 0 is valid and
    // earns the reward at the Refresh() below.
    if (std::isfinite(view.rewardAfterSeconds) && view.rewardAfterSeconds >= 0)
        a.rewardAt = a.shownAt + view.rewardAfterSeconds;
    m.ads.push_back(std::move(a));
    m.UpdateModal();
    m.Refresh();
    return m.ads.back().id;
}

void TestAdOverlay::SetRewardProgress(int id, float secondsLeft) {
    Impl::Ad* a = impl_->Find(id);
    if (!a || !std::isfinite(secondsLeft)) return;
    // Counts from now, not from the show: at real time 100 with 4.5 s left the reward is due at
    // 104.5. A negative value counts as 0, and an ad that had no reward gets one.
    a->rewardAt = impl_->now() + std::max(0.f, secondsLeft);
    impl_->Refresh();
}

void TestAdOverlay::MarkRewardEarned(int id) {
    if (Impl::Ad* a = impl_->Find(id)) {
        // Needs no rewardAt: earned alone makes a later close by the X report watched as true.
        a->earned = true;
        impl_->Refresh();
    }
}

// Takes the ad down without calling its onClose, unlike the X. A close already queued for this id
// then finds no ad and does nothing, and an unknown id removes nothing.
void TestAdOverlay::Close(int id) {
    Impl& m = *impl_;
    std::erase_if(m.ads, [&](const Impl::Ad& a) { return a.id == id; });
    m.UpdateModal();
    m.Refresh();
}

bool TestAdOverlay::fullscreenShown() const { return !impl_->ads.empty(); }

void TestAdOverlay::ShowBanner(const AdView& view, std::function<void()> onClick) {
    Impl& m = *impl_;
    // A view with neither unit nor source counts as a request to hide the strip.
    if (view.unit.empty() && view.source.empty()) {
        HideBanner();
        return;
    }
    m.bannerUp = true;
    m.bannerView = view;
    m.bannerClick = std::move(onClick);
    m.Refresh();
}

void TestAdOverlay::HideBanner() {
    Impl& m = *impl_;
    m.bannerUp = false;
    m.bannerClick = {};
    // A finger pressed on the strip stays the overlay's until it lifts, but clicks nothing.
    for (auto& [finger, target] : m.owned)
        if (target == Impl::Target::Banner) target = Impl::Target::None;
    m.Refresh();
}

float TestAdOverlay::bannerHeight() const { return impl_->bannerUp ? impl_->bannerH : 0.f; }

void TestAdOverlay::SetBannerHeight(float logicalPixels) {
    // Zero, negative and non-finite heights select the default, and larger ones stop at 1920. The
    // value is kept while the banner is hidden and applied when it is next shown.
    impl_->bannerH = std::isfinite(logicalPixels) && logicalPixels > 0 ? std::min(logicalPixels, 1920.f)
                                                                      : kDefaultBannerHeight;
    impl_->Refresh();
}

// The dialog goes over an ad that is up; the ad stays in the stack and its times run on. A call
// while a dialog is open replaces the stored callback without calling it.
void TestAdOverlay::ShowConsent(std::function<void(bool accepted)> onAnswer) {
    Impl& m = *impl_;
    m.consentUp = true;
    m.consentAnswered = false;
    m.onAnswer = std::move(onAnswer);
    m.UpdateModal();
    m.Refresh();
}

bool TestAdOverlay::consentShown() const { return impl_->consentUp; }

eng::GameObject* TestAdOverlay::root() const { return impl_->root.get(); }

TestAdOverlay::Texts TestAdOverlay::texts() const {
    const Impl& m = *impl_;
    auto get = [](const Ref<UIText>& t) { return t ? t->text() : std::string(); };
    Texts out;
    // Hidden widgets keep their last texts, so the ad's fields are filled only while an ad is up,
    // and the banner's only while the strip is shown.
    if (!m.ads.empty()) {
        out.title = get(m.title);
        out.kind = get(m.kind);
        out.unit = get(m.unit);
        out.revenue = get(m.revenue);
        out.reward = get(m.reward);
        out.rewardNote = get(m.rewardNote);
        out.close = get(m.closeLabel);
    }
    if (m.bannerUp) out.banner = get(m.bannerText);
    return out;
}

}  // namespace svc::sim
