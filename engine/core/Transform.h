// Position, rotation and scale in a parent hierarchy. World values are derived
// from the parent chain and cached until something above changes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class Transform : public Component {
    ENG_CLASS(Transform, Component)
public:
    Transform();
    ~Transform() override;

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q);
    // Each angle in [0, 360). A value written reads back exactly (normalised):
    // 90 stays 90, -90 reads 270, 360 reads 0.
    Vec3 localEulerAngles() const;
    void setLocalEulerAngles(Vec3 degrees);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);

    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 eulerAngles() const;  // world, each in [0, 360), exact round trip like the local form
    void setEulerAngles(Vec3 degrees);
    // World scale, approximated as a vector (exact without rotated, non-uniformly scaled parents).
    Vec3 lossyScale() const;

    // World-space unit axes.
    Vec3 up() const;
    Vec3 right() const;
    Vec3 forward() const;

    void Translate(Vec3 delta, bool worldSpace = false);
    void Rotate(Vec3 eulerDegrees, bool worldSpace = false);

    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 TransformPoint(Vec3 p) const;
    Vec3 InverseTransformPoint(Vec3 p) const;
    Vec3 TransformDirection(Vec3 d) const;
    Vec3 InverseTransformDirection(Vec3 d) const;

    Transform* parent() const { return parent_; }
    // worldPositionStays: keep the world position, rotation and scale (the default),
    // else keep the local values. Activation messages follow the new hierarchy.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root() const;
    bool IsChildOf(const Transform* ancestor) const;  // true for itself too

    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(static_cast<std::size_t>(i)); }
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int i);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A descendant by relative path "Child/Grandchild"; null when missing.
    Transform* Find(std::string_view relativePath) const;

    // Set whenever the world pose of this transform changes (also through a
    // parent); cleared by its reader.
    bool hasChanged = true;
    // Bumped on every change of the world pose; systems compare it to resync.
    uint64_t worldVersion() const { return worldVersion_; }

private:
    friend class World;
    friend class GameObject;
    void MarkWorldDirty();  // self and descendants
    void UpdateWorld() const;

    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    // The last Euler angles written, kept while they still describe the rotation.
    mutable Vec3 localEulerHint_;
    mutable bool localEulerHintValid_ = true;
    mutable Vec3 worldEulerHint_;
    mutable bool worldEulerHintValid_ = false;

    mutable Mat4 localToWorld_;
    mutable Quat worldRotation_;
    mutable bool worldDirty_ = true;
    uint64_t worldVersion_ = 0;
};

}  // namespace eng
