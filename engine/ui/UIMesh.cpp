/*
 * Collects vertices and indexed triangles and groups consecutive triangles with the same texture
 * into runs, so each run can be drawn with one texture.
 */
#include "engine/ui/UIMesh.h"

#include <cmath>

namespace eng {

// Only stores the texture; its run opens with the next triangle, so an unused texture leaves no
// empty run.
void UIMesh::SetTexture(std::shared_ptr<Texture2D> texture) { texture_ = std::move(texture); }

uint32_t UIMesh::AddVertex(const UIVertex& v) {
    vertices_.push_back(v);
    return static_cast<uint32_t>(vertices_.size() - 1);
}

void UIMesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    // A new run starts whenever the texture differs from the last run's.
    if (runs_.empty() || runs_.back().texture != texture_) runs_.push_back({texture_, indices_.size(), 0});
    indices_.insert(indices_.end(), {a, b, c});
    runs_.back().indexCount += 3;
}

void UIMesh::AddQuad(const UIVertex& v0, const UIVertex& v1, const UIVertex& v2, const UIVertex& v3) {
    uint32_t a = AddVertex(v0), b = AddVertex(v1), c = AddVertex(v2), d = AddVertex(v3);
    AddTriangle(a, b, c);
    AddTriangle(c, d, a);
}

void UIMesh::Clear() {
    vertices_.clear();
    indices_.clear();
    runs_.clear();
    texture_.reset();
}

// Half the absolute cross product per triangle, so winding does not matter: (0,0), (2,0), (0,2)
// gives |2*2 - 0*0| * 0.5 = 2.
float UIMesh::Area() const {
    float sum = 0;
    for (std::size_t i = 0; i + 2 < indices_.size(); i += 3) {
        Vec2 a = vertices_[indices_[i]].position, b = vertices_[indices_[i + 1]].position,
             c = vertices_[indices_[i + 2]].position;
        sum += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return sum;
}

}  // namespace eng
