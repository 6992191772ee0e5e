// Transform hierarchy. Local position, rotation and scale are stored; the
// world matrix and rotation are derived from the parent chain on demand and
// cached until this transform or an ancestor changes.
//
// Euler angles: the last angles written are kept as a hint while they still
// describe the rotation, so a written angle reads back exactly (90 stays 90
// instead of 89.99999). The world hint is valid while the world rotation it
// was made for is unchanged: UpdateWorld drops it whenever the recomputed
// world rotation differs from the previous one.
#include "engine/core/Transform.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng {

// The reflected "position", "rotation" and "scale" are the local values, and "rotation" is in
// Euler degrees, not a quaternion. The world position is exposed for reading only.
ENG_REFLECT(Transform) {
    r.property("position", &Transform::localPosition, &Transform::setLocalPosition);
    r.property("rotation", &Transform::localEulerAngles, &Transform::setLocalEulerAngles);
    r.property("scale", &Transform::localScale, &Transform::setLocalScale);
    r.readonly("worldPosition", &Transform::position);
}

namespace {

// w is not looked at, since for a unit quaternion x = y = z = 0 leaves w = 1 or -1, and both mean
// no rotation. The compare is exact, so a rotation that is only close to identity counts as a
// rotation.
bool IsIdentityRotation(Quat q) { return q.x == 0 && q.y == 0 && q.z == 0; }

// Under no parent, or a parent without rotation, world and local rotation are one.
bool RotationIsLocal(const Transform* parent) { return !parent || IsIdentityRotation(parent->rotation()); }

Vec3 NormalizeEuler(Vec3 e) {
    return {Mathf::NormalizeAngle(e.x), Mathf::NormalizeAngle(e.y), Mathf::NormalizeAngle(e.z)};
}

// The only axis with a non-zero angle (0, 1, 2), 3 when all are zero, -1 for several.
int SingleAxis(Vec3 e) {
    // 3 stands for "no axis yet". (0, 0, 90) gives 2, and (10, 0, 90) gives -1 when z is reached
    // with axis already 0.
    int axis = 3;
    const float v[3] = {e.x, e.y, e.z};
    for (int i = 0; i < 3; ++i) {
        if (v[i] == 0) continue;
        if (axis != 3) return -1;
        axis = i;
    }
    return axis;
}

std::string NameOf(const Transform* t) { return t ? "'" + t->gameObject().name + "'" : std::string("none"); }

}  // namespace

Transform::Transform() = default;
Transform::~Transform() = default;

// --- local values -----------------------------------------------------------

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkWorldDirty();
}

void Transform::setLocalRotation(Quat q) {
    // The stored rotation is kept at unit length. Both hints go because the angles written earlier
    // no longer describe it.
    localRotation_ = q.normalized();
    localEulerHintValid_ = false;
    worldEulerHintValid_ = false;
    MarkWorldDirty();
}

Vec3 Transform::localEulerAngles() const {
    if (!localEulerHintValid_) {
        // Angles derived here are cached as a hint like written ones, so Rotate can afterwards add
        // to them directly.
        localEulerHint_ = localRotation_.eulerAngles();
        localEulerHintValid_ = true;
    }
    return localEulerHint_;
}

void Transform::setLocalEulerAngles(Vec3 degrees) {
    Vec3 n = NormalizeEuler(degrees);
    // The rotation is built from the same normalised angles that become the hint, so the two
    // agree: -90 is stored as 270 in both.
    localRotation_ = Quat::Euler(n);
    localEulerHint_ = n;
    localEulerHintValid_ = true;
    worldEulerHintValid_ = false;
    MarkWorldDirty();
}

void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    MarkWorldDirty();
}

// --- world values -----------------------------------------------------------

void Transform::MarkWorldDirty() {
    // There is no early return when the flag is already set. A reader may have cleared hasChanged
    // or noted worldVersion_ without asking for the matrix, so each change must be reported again,
    // down the whole subtree.
    worldDirty_ = true;
    hasChanged = true;
    ++worldVersion_;
    for (Transform* c : children_) c->MarkWorldDirty();
}

void Transform::UpdateWorld() const {
    if (!worldDirty_) return;
    const Quat before = worldRotation_;
    Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        // The recursion climbs only to the first clean ancestor. That is enough because
        // MarkWorldDirty marks all descendants, so a clean transform has no dirty ancestor.
        parent_->UpdateWorld();
        localToWorld_ = parent_->localToWorld_ * local;
        worldRotation_ = parent_->worldRotation_ * localRotation_;
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    // The exact compare keeps the hint through pure moves and scalings, which reproduce the same
    // rotation. It also catches a turned ancestor, whose MarkWorldDirty does not touch the hints
    // of its descendants.
    if (!(before.x == worldRotation_.x && before.y == worldRotation_.y && before.z == worldRotation_.z &&
          before.w == worldRotation_.w))
        worldEulerHintValid_ = false;
    worldDirty_ = false;
}

// The reference points at the cache, so its contents change with a later update. Copy the matrix
// to keep an old pose.
const Mat4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return localToWorld_;
}

// The inverse is computed on each call and not cached. Code that converts many points should fetch
// it once instead of calling InverseTransformPoint for each.
Mat4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

Vec3 Transform::position() const {
    const Mat4& m = localToWorldMatrix();
    return {m.m[12], m.m[13], m.m[14]};
}

void Transform::setPosition(Vec3 p) {
    setLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quat Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}

void Transform::setRotation(Quat q) {
    // World rotation is parent * local, so local is inverse(parent) * q. The shortcut skips that
    // product and its rounding when the parent adds no rotation.
    if (RotationIsLocal(parent_)) setLocalRotation(q);
    else setLocalRotation(Quat::Inverse(parent_->rotation()) * q);
}

Vec3 Transform::eulerAngles() const {
    // This must come before the hint is tested, because the update is what drops a hint made for
    // an older rotation.
    UpdateWorld();
    if (worldEulerHintValid_) return worldEulerHint_;
    // Without a rotated ancestor the world rotation is the local one.
    if (RotationIsLocal(parent_)) return localEulerAngles();
    worldEulerHint_ = worldRotation_.eulerAngles();
    worldEulerHintValid_ = true;
    return worldEulerHint_;
}

void Transform::setEulerAngles(Vec3 degrees) {
    if (RotationIsLocal(parent_)) {
        setLocalEulerAngles(degrees);
        return;
    }
    Vec3 n = NormalizeEuler(degrees);
    setLocalRotation(Quat::Inverse(parent_->rotation()) * Quat::Euler(n));
    UpdateWorld();  // the hint belongs to the rotation computed now
    // The hint is set last: setLocalRotation clears the flag, and UpdateWorld clears it again when
    // the rotation has changed.
    worldEulerHint_ = n;
    worldEulerHintValid_ = true;
}

Vec3 Transform::lossyScale() const {
    // Scales multiply per axis up the chain: a parent of (2, 2, 2) over a local (1, 3, 1) gives
    // (2, 6, 2). The result is not cached, so each call walks all ancestors.
    return parent_ ? Vec3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

Vec3 Transform::up() const { return rotation() * Vec3::up(); }
Vec3 Transform::right() const { return rotation() * Vec3::right(); }
Vec3 Transform::forward() const { return rotation() * Vec3::forward(); }

void Transform::Translate(Vec3 delta, bool worldSpace) {
    // A local delta is turned by the world rotation but not scaled, so its length is in world
    // units. Under an unrotated parent of scale 2, moving by 1 changes the local position by 0.5,
    // through setPosition.
    Vec3 d = worldSpace ? delta : rotation() * delta;
    if (!parent_) setLocalPosition(localPosition_ + d);
    else setPosition(position() + d);
}

void Transform::Rotate(Vec3 eulerDegrees, bool worldSpace) {
    const bool worldIsLocal = RotationIsLocal(parent_);
    // Rotations about a single shared axis commute and simply add: keep the
    // Euler hint exact instead of accumulating quaternion rounding (2D spins).
    if ((!worldSpace || worldIsLocal) && localEulerHintValid_) {
        // With a hint of (0, 0, 350) and a turn of (0, 0, 20) both axes are 2, and the sum 370 is
        // stored as 10. A hint of (30, 0, 0) with the same turn has axes 0 and 2 and takes the
        // quaternion path below.
        int a = SingleAxis(localEulerHint_), b = SingleAxis(eulerDegrees);
        if (a != -1 && b != -1 && (a == 3 || b == 3 || a == b)) {
            setLocalEulerAngles(localEulerHint_ + eulerDegrees);
            return;
        }
    }
    Quat r = Quat::Euler(eulerDegrees);
    // The order of the product decides the frame: the turn on the right is about the object's own
    // axes, on the left about the axes of the space around it.
    if (!worldSpace) setLocalRotation(localRotation_ * r);
    else if (worldIsLocal) setLocalRotation(r * localRotation_);
    else setRotation(r * rotation());
}

Vec3 Transform::TransformPoint(Vec3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
Vec3 Transform::InverseTransformPoint(Vec3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
// Directions are only rotated. Unlike the points above, they ignore position and scale, so their
// length is kept.
Vec3 Transform::TransformDirection(Vec3 d) const { return rotation() * d; }
Vec3 Transform::InverseTransformDirection(Vec3 d) const { return Quat::Inverse(rotation()) * d; }

// --- hierarchy --------------------------------------------------------------

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject& go = gameObject();
    if (newParent == parent_) return;
    if (newParent) {
        // A cycle would make the walks over parents and children endless. This and the following
        // checks run before anything is changed, so a refused call leaves the hierarchy as it was.
        if (newParent->IsChildOf(this)) {
            Debug::LogError("Transform.SetParent: cannot make " + NameOf(this) + " a child of " + NameOf(newParent) +
                            ", which is the object itself or one of its descendants");
            return;
        }
        GameObject& pgo = newParent->gameObject();
        if (&pgo.world() != &go.world()) {
            Debug::LogError("Transform.SetParent: " + NameOf(this) + " and " + NameOf(newParent) +
                            " belong to different worlds");
            return;
        }
        if (pgo.isTemplate() != go.isTemplate()) {
            Debug::LogError("Transform.SetParent: cannot mix template and scene objects (" + NameOf(this) + " under " +
                            NameOf(newParent) + ")");
            return;
        }
    }

    // Taken before relinking, so that OnHierarchyChanged can tell whether the move switched the
    // object on or off.
    const bool wasActive = go.activeInHierarchy();
    Vec3 worldPos, worldScale, worldEuler;
    Quat worldRot;
    if (worldPositionStays) {
        // The world values have to be read while the old parent is still linked, since they are
        // derived through it.
        worldPos = position();
        worldRot = rotation();
        worldEuler = eulerAngles();
        worldScale = lossyScale();
    }

    World& world = go.world();
    std::vector<Transform*>& from = parent_ ? parent_->children_ : world.roots_;
    // A template root is not in the world's root list, so the search finds nothing and there is
    // nothing to erase.
    if (auto it = std::find(from.begin(), from.end(), this); it != from.end()) from.erase(it);
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
    else if (!go.isTemplate()) world.roots_.push_back(this);  // template roots are kept by their template

    if (worldPositionStays) {
        const bool worldIsLocal = RotationIsLocal(newParent);
        if (!newParent) {
            localPosition_ = worldPos;
            localScale_ = worldScale;
        } else {
            localPosition_ = newParent->InverseTransformPoint(worldPos);
            // Each local scale is the world scale divided by the parent's: a world scale of (4, 4,
            // 4) under (2, 1, 0) gives x = 2 and y = 4, and z stays as it was.
            Vec3 ps = newParent->lossyScale();
            // An axis the parent flattens to zero keeps its local scale.
            if (ps.x != 0) localScale_.x = worldScale.x / ps.x;
            if (ps.y != 0) localScale_.y = worldScale.y / ps.y;
            if (ps.z != 0) localScale_.z = worldScale.z / ps.z;
        }
        if (worldIsLocal) {
            localRotation_ = worldRot;
            // The old world angles become the local hint, so the angles read the same before and
            // after the move.
            localEulerHint_ = worldEuler;
            localEulerHintValid_ = true;
        } else {
            localRotation_ = (Quat::Inverse(newParent->rotation()) * worldRot).normalized();
            localEulerHintValid_ = false;
        }
        MarkWorldDirty();
        if (!worldIsLocal) {
            // Recomputing can differ from the old rotation by rounding, and UpdateWorld would then
            // drop the hint. It is therefore restored only afterwards.
            UpdateWorld();
            worldEulerHint_ = worldEuler;
            worldEulerHintValid_ = true;
        }
    } else {
        // The local rotation and its hint stay valid here. Only the world rotation may change with
        // the new parent.
        worldEulerHintValid_ = false;
        MarkWorldDirty();
    }

    // Called last because it may run scripts, which must find the links and the pose already
    // settled.
    world.OnHierarchyChanged(go, wasActive);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    if (!ancestor) return false;
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>& list = parent_ ? parent_->children_ : gameObject().world().roots_;
    auto it = std::find(list.begin(), list.end(), this);
    // -1 is the answer for a template root, which is in no sibling list.
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int i) {
    std::vector<Transform*>& list = parent_ ? parent_->children_ : gameObject().world().roots_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // The index counts positions after the removal: in A, B, C, moving A to 1 gives B, A, C.
    // Values out of range go to the nearest end. The world pose is not affected, so nothing is
    // marked dirty.
    std::size_t at = static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(std::numeric_limits<int>::max()); }

Transform* Transform::Find(std::string_view relativePath) const {
    if (relativePath.empty()) return nullptr;
    const Transform* cur = this;
    while (true) {
        std::size_t slash = relativePath.find('/');
        // For the last part slash is npos, and substr then takes all that remains.
        std::string_view part = relativePath.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* c : cur->children_)
            if (c->gameObject().name == part) {
                next = c;
                break;
            }
        // The first child with a matching name is followed and the search does not go back: with
        // two children "A" of which only the second holds "B", "A/B" gives null.
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) return const_cast<Transform*>(cur);
        relativePath.remove_prefix(slash + 1);
    }
}

}  // namespace eng
