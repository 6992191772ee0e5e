// The geometry a UI graphic emits: coloured, textured triangles in the local
// space of its rect transform (canvas units), in runs that share a texture.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class Texture2D;

struct UIVertex {
    Vec2 position;  // local space of the graphic's rect transform
    Vec2 uv;
    Color color;
};

class UIMesh {
public:
    // A run of triangles drawn with one texture (null: plain white).
    struct Run {
        std::shared_ptr<Texture2D> texture;
        std::size_t firstIndex = 0;
        std::size_t indexCount = 0;
    };

    // Triangles added from now on use `texture`.
    void SetTexture(std::shared_ptr<Texture2D> texture);
    // Returns the index of the vertex.
    uint32_t AddVertex(const UIVertex& v);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    // Corners counter-clockwise (bottom-left, bottom-right, top-right, top-left): triangles 0-1-2, 2-3-0.
    void AddQuad(const UIVertex& v0, const UIVertex& v1, const UIVertex& v2, const UIVertex& v3);
    void Clear();

    const std::vector<UIVertex>& vertices() const { return vertices_; }
    std::vector<UIVertex>& vertices() { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<Run>& runs() const { return runs_; }
    std::size_t triangleCount() const { return indices_.size() / 3; }

    // Area covered by the triangles (local units squared), overlaps counted twice.
    float Area() const;

private:
    std::vector<UIVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Run> runs_;
    std::shared_ptr<Texture2D> texture_;
};

}  // namespace eng
