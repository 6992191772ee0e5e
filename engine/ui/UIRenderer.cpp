/*
 * Converts the UI graphics of a world into textured screen triangles. DrawWorld lays out and draws
 * the canvases one by one; DrawCanvas has each visible graphic fill a reused mesh, transforms its
 * vertices and passes its texture runs to the draw list.
 */
#include "engine/ui/UIRenderer.h"

#include <span>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace eng {

void UIRenderer::DrawCanvas(const Canvas& canvas, DrawList& out) {
    std::vector<EventSystem::Entry> entries;
    EventSystem::CollectGraphics(canvas, entries);
    UIMesh mesh;
    std::vector<DrawVertex> verts;
    // Resolved once: finding the root canvas walks the parents.
    Camera* cam = canvas.activeCamera();
    // Without a camera, world x and y are taken directly as screen coordinates.
    auto toScreen = [cam](Vec3 world) { return cam ? cam->WorldToScreenPoint(world).xy() : world.xy(); };
    for (const EventSystem::Entry& e : entries) {
        Graphic& g = *e.graphic;
        Color mul = g.tint();
        mul.a *= e.groupAlpha;
        if (mul.a <= 0) continue;
        mesh.Clear();
        try {
            g.PopulateMesh(mesh);
        } catch (...) {
            // A throwing graphic is logged and skipped; its half-filled mesh is cleared before the
            // next one.
            Debug::LogError("Exception in " + g.type().name + ".PopulateMesh on '" + g.gameObject().path() +
                            "': " + CurrentExceptionText());
            continue;
        }
        if (mesh.indices().empty()) continue;
        const Mat4& m = g.transform().localToWorldMatrix();
        verts.clear();
        verts.reserve(mesh.vertices().size());
        for (const UIVertex& v : mesh.vertices())
            verts.push_back({toScreen(m.MultiplyPoint(Vec3(v.position))), v.uv, Color32::From(v.color * mul)});
        // Indices address the mesh's whole vertex list, so every run passes all of verts with only
        // its own slice of indices.
        const std::span<const uint32_t> indices(mesh.indices());
        for (const UIMesh::Run& run : mesh.runs())
            out.AddTriangles(run.texture, verts, indices.subspan(run.firstIndex, run.indexCount));
    }
}

void UIRenderer::DrawWorld(const World& world, DrawList& out) {
    EventSystem* es = EventSystem::For(world);
    if (!es) return;
    for (Canvas* c : es->SortedCanvases()) {
        // Layout runs first because DrawCanvas reads the resulting transforms.
        c->UpdateLayout();
        DrawCanvas(*c, out);
    }
}

}  // namespace eng
