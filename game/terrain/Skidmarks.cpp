/*
 * Turns wheel contacts into a ribbon of quads. A section goes into the ring slot at markIndex and
 * its quad into that slot's fixed range of the CPU arrays; then markIndex advances and Fade
 * recolours the slots due for reuse. LateUpdate sends the arrays to the mesh, at most once a
 * frame. Start has to fill the ring first: until then AddSkidMark answers -1. The slot it returns
 * is the caller's handle, passed back as lastIndex to extend the same track.
 */
#include "game/terrain/Skidmarks.h"

#include <algorithm>

#include "engine/core/Bounds.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

using namespace engine;

void Skidmarks::Awake() {
    Instance = this;
    // Contact positions go into the vertices unchanged, so an offset of this object would shift
    // the tracks.
    if (transform()->position() != Vector3::zero()) {
        transform()->SetPosition(Vector3::zero());
        transform()->SetRotation(Quaternion::identity());
    }
}

void Skidmarks::Start() {
    skidmarks.assign(MAX_MARKS, MarkSection{});
    mf = GetComponent<MeshFilter>();
    if (!mf) mf = gameObject()->AddComponent<MeshFilter>();
    mr = GetComponent<MeshRenderer>();
    if (!mr) mr = gameObject()->AddComponent<MeshRenderer>();
    marksMesh = std::make_shared<Mesh>();
    marksMesh->name = "Skidmarks";
    marksMesh->MarkDynamic();
    mf->SetMesh(marksMesh);
    // Slot n owns vertices 4n to 4n+3 and indices 6n to 6n+5, so 512 slots need 2048 vertices and
    // 3072 indices. Zeroed indices make triangles without area, so unused slots show nothing.
    vertices.assign(MAX_MARKS * 4, Vector3::zero());
    normals.assign(MAX_MARKS * 4, Vector3::zero());
    tangents.assign(MAX_MARKS * 4, Vector4::zero());
    colors.assign(MAX_MARKS * 4, Color32(0, 0, 0, 0));
    uvs.assign(MAX_MARKS * 4, Vector2::zero());
    triangles.assign(MAX_MARKS * 6, 0);
    mr->shadowCastingMode = ShadowCastingMode::Off;
    mr->receiveShadows = false;
    mr->lightProbeUsage = LightProbeUsage::Off;
    if (skidmarksMaterial) mr->SetSharedMaterial(skidmarksMaterial);
}

int Skidmarks::AddSkidMarkColored(const Vector3& pos, const Vector3& normal, Color32 color, int lastIndex,
                                  float tireWidth) {
    // The width is shared state and stays in force for later sections until it is set again.
    MARK_WIDTH = tireWidth;
    return AddSkidMark(pos, normal, color, lastIndex);
}

int Skidmarks::AddSkidMark(const Vector3& pos, const Vector3& normal, float opacity, int lastIndex) {
    // The clamp keeps opacity * 255 within a byte; 0.5 becomes alpha 127. An opacity of exactly 0
    // passes the next check but gives alpha 0, which the Color32 overload refuses with -1.
    if (opacity > MAX_OPACITY) opacity = MAX_OPACITY;
    if (opacity < 0) return -1;
    Color32 c = black;
    c.a = std::uint8_t(opacity * 255);
    return AddSkidMark(pos, normal, c, lastIndex);
}

int Skidmarks::AddSkidMark(const Vector3& pos, const Vector3& normal, Color32 colour, int lastIndex) {
    if (colour.a == 0 || skidmarks.empty()) return -1;
    // An index outside the ring starts a new track instead of reading past the array.
    if (lastIndex < -1 || lastIndex >= MAX_MARKS) lastIndex = -1;
    // A track continued from slot 0 is not held to the spacing.
    if (lastIndex > 0 && (pos - skidmarks[std::size_t(lastIndex)].Pos).sqrMagnitude() < MIN_SQR_DISTANCE)
        return lastIndex;
    MarkSection& s = skidmarks[std::size_t(markIndex)];
    s.Pos = pos + normal * GROUND_OFFSET;
    s.Normal = normal;
    s.Colour = colour;
    s.LastIndex = lastIndex;
    if (lastIndex != -1) {
        MarkSection& last = skidmarks[std::size_t(lastIndex)];
        // Travel crossed with the ground normal points sideways along the ground. Each edge lies
        // half the width from the centre, so 0.35 puts them 0.175 to either side.
        Vector3 x = Vector3::Cross(s.Pos - last.Pos, normal).normalized();
        s.Posl = s.Pos + x * MARK_WIDTH * 0.5f;
        s.Posr = s.Pos - x * MARK_WIDTH * 0.5f;
        s.Tangent = Vector4(x.x, x.y, x.z, 1);
        // The first section of a track takes the second's direction, so the first quad has no length.
        if (last.LastIndex == -1) {
            last.Tangent = s.Tangent;
            last.Posl = s.Pos + x * MARK_WIDTH * 0.5f;
            last.Posr = s.Pos - x * MARK_WIDTH * 0.5f;
        }
    }
    // Runs after the edges of both sections are settled, because the quad copies them, and before
    // markIndex moves on.
    UpdateSkidmarksMesh(markIndex);
    int written = markIndex;
    markIndex = (markIndex + 1) % MAX_MARKS;
    // Needs the advanced markIndex, since the fade starts at the slot that is overwritten next.
    Fade();
    return written;
}

void Skidmarks::UpdateSkidmarksMesh(int slot) {
    const MarkSection& c = skidmarks[std::size_t(slot)];
    if (c.LastIndex == -1) return;
    const MarkSection& l = skidmarks[std::size_t(c.LastIndex)];
    const std::size_t v = std::size_t(slot) * 4;
    // The quad starts on the previous section's edge, so consecutive quads of a track join without
    // a gap.
    vertices[v] = l.Posl;
    vertices[v + 1] = l.Posr;
    vertices[v + 2] = c.Posl;
    vertices[v + 3] = c.Posr;
    normals[v] = normals[v + 1] = l.Normal;
    normals[v + 2] = normals[v + 3] = c.Normal;
    tangents[v] = tangents[v + 1] = l.Tangent;
    tangents[v + 2] = tangents[v + 3] = c.Tangent;
    colors[v] = colors[v + 1] = l.Colour;
    colors[v + 2] = colors[v + 3] = c.Colour;
    uvs[v] = {0, 0};
    uvs[v + 1] = {1, 0};
    uvs[v + 2] = {0, 1};
    uvs[v + 3] = {1, 1};
    const std::size_t t = std::size_t(slot) * 6;
    const int b = int(v);
    // Two triangles share the diagonal from b + 1 to b + 2. Slot 3 has b = 12 and t = 18, giving
    // 12, 14, 13 and 14, 15, 13.
    triangles[t] = b;
    triangles[t + 1] = b + 2;
    triangles[t + 2] = b + 1;
    triangles[t + 3] = b + 2;
    triangles[t + 4] = b + 3;
    triangles[t + 5] = b + 1;
    meshUpdated = true;
}

void Skidmarks::Fade() {
    // The slot at markIndex is overwritten next: its quad is drawn faintest, the one FADE_MARKS later in
    // full. Quads of sections that start a track draw nothing and are left alone.
    for (int k = 0; k < FADE_MARKS; ++k) {
        const int slot = (markIndex + k) % MAX_MARKS;
        const MarkSection& c = skidmarks[std::size_t(slot)];
        if (c.LastIndex == -1) continue;
        const MarkSection& l = skidmarks[std::size_t(c.LastIndex)];
        // With 128 fading slots keep runs from 1/129 to 128/129. It scales the alpha stored in the
        // section, not the one in the array, so repeated passes do not compound: 255 at k = 63
        // gives 126 each time.
        const float keep = float(k + 1) / float(FADE_MARKS + 1);
        const std::size_t v = std::size_t(slot) * 4;
        colors[v].a = colors[v + 1].a = std::uint8_t(float(l.Colour.a) * keep);
        colors[v + 2].a = colors[v + 3].a = std::uint8_t(float(c.Colour.a) * keep);
        meshUpdated = true;
    }
}

void Skidmarks::LateUpdate() {
    // However many sections were laid since the last upload, the flag makes them share one.
    if (!meshUpdated || !marksMesh) return;
    meshUpdated = false;
    marksMesh->SetVertices(vertices);
    marksMesh->SetNormals(normals);
    marksMesh->SetTangents(tangents);
    marksMesh->SetTriangles(triangles);
    marksMesh->SetColors(colors);
    marksMesh->SetUVs(uvs);
    if (!haveSetBounds) {
        marksMesh->SetBounds(Bounds(Vector3::zero(), Vector3(10000, 10000, 10000)));
        haveSetBounds = true;
    }
    mf->SetMesh(marksMesh);
}
