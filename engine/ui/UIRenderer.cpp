#include "engine/ui/UIRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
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
    std::vector<uint32_t> runIndices;
    for (const EventSystem::Entry& e : entries) {
        Graphic& g = *e.graphic;
        Color mul = g.tint();
        mul.a *= e.groupAlpha;
        if (mul.a <= 0) continue;
        mesh.Clear();
        try {
            g.PopulateMesh(mesh);
        } catch (...) {
            Debug::LogError("Exception in " + g.type().name + ".PopulateMesh on '" + g.gameObject().path() +
                            "': " + CurrentExceptionText());
            continue;
        }
        if (mesh.indices().empty()) continue;
        const Mat4& m = g.transform().localToWorldMatrix();
        verts.clear();
        verts.reserve(mesh.vertices().size());
        for (const UIVertex& v : mesh.vertices())
            verts.push_back({canvas.WorldToScreen(m.MultiplyPoint(Vec3(v.position))), v.uv, Color32::From(v.color * mul)});
        for (const UIMesh::Run& run : mesh.runs()) {
            runIndices.assign(mesh.indices().begin() + static_cast<std::ptrdiff_t>(run.firstIndex),
                              mesh.indices().begin() + static_cast<std::ptrdiff_t>(run.firstIndex + run.indexCount));
            out.AddTriangles(run.texture, verts, runIndices);
        }
    }
}

void UIRenderer::DrawWorld(const World& world, DrawList& out) {
    EventSystem* es = EventSystem::For(world);
    if (!es) return;
    for (Canvas* c : es->SortedCanvases()) {
        c->UpdateLayout();
        DrawCanvas(*c, out);
    }
}

}  // namespace eng
