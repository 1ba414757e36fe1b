/*
 * Lays nebula pictures on the star sphere and shows them as the view narrows. Start makes a quad
 * per complete table row and, for pictures that are not tiles, a selection circle and a record
 * that Find can return. SetNebulaAlphaByView then sets opacity, switches quads on or off by their
 * distance from the view's centre, asks for textures and shows the picked circle. Records belong
 * to owned_, while nebulas holds plain pointers, so another Start invalidates every NebulaObject
 * pointer handed out before.
 */
#include "sky/NebulaManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/base/Global.h"
#include "data/GameTables.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureStreamer.h"
#include "sky/RenderOrder.h"
#include "sky/SkyMath.h"
#include "sky/SkyScene.h"
#include "sky/StarManager.h"

float NebulaManager::AlphaByView(float viewDeg) {
    // Falls linearly between the two limits: 7.5 degrees gives 0.5. The clamp holds 0 and 1
    // outside them.
    return skymath::Clamp01((viewDeg - 10.0f) * (1.0f - 0.0f) / (5.0f - 10.0f));
}

bool NebulaManager::IsTileName(const std::string& name) {
    // Split at '-' and '_': exactly two parts whose second holds a digit is a tile.
    std::vector<std::string> parts(1);
    for (char ch : name) {
        if (ch == '-' || ch == '_')
            parts.emplace_back();
        else
            parts.back() += ch;
    }
    // "m31_2" is a tile; "m51-vasey" has no digit in its second part, and a name without a
    // separator has one part only.
    return parts.size() == 2 && Global::StringContainsNumber(parts[1]);
}

std::string NebulaManager::DesignationOf(std::string_view stem) {
    // The pictures' file names carry their photographers' or surveys' marks ("m51-vasey",
    // "m1dumont", "n3690h"); the object is named by what is left.
    static constexpr std::string_view kMarks[] = {"-vasey", "-sdss2",     "-sdss", "-dss", "-trev",
                                                  "-2mass", "-darkskies", "spano", "oleg", "dumont"};
    // At most one mark is removed, and the size test keeps a name that consists of nothing but a
    // mark.
    for (std::string_view mark : kMarks)
        if (stem.size() > mark.size() && stem.ends_with(mark)) {
            stem.remove_suffix(mark.size());
            break;
        }
    // Runs after the mark is gone, so "n3690h-dss" also ends as "n3690". The digit test protects
    // names that merely end in h.
    if (stem.size() > 2 && stem.back() == 'h' &&
        std::isdigit(static_cast<unsigned char>(stem[stem.size() - 2])))
        stem.remove_suffix(1);
    return std::string(stem);
}

// A linear search with exact, case-sensitive comparison; null when the key is absent.
NebulaObject* NebulaManager::Find(const std::string& key) const {
    for (const auto& [k, no] : nebulas)
        if (k == key) return no;
    return nullptr;
}

void NebulaManager::SetQuadMesh(engine::MeshFilter* mf, glm::vec3 v1, glm::vec3 v2, glm::vec3 v3,
                                glm::vec3 v4) {
    if (!mf || !mf->mesh()) return;
    engine::Mesh* mesh = mf->mesh();
    // Only positions are replaced; triangles and texture coordinates stay the template's, so the
    // corners must come in its vertex order.
    mesh->SetVertices({v1, v2, v3, v4});
    mesh->RecalculateBounds();
}

void NebulaManager::Start() {
    // A new start lays out afresh: the records of an earlier one hold its layout time's places
    // and its destroyed objects.
    nebulas.clear();
    owned_.clear();
    images_.clear();
    nebulaPrefabMR.clear();
    imagePrefab = skyscene::LoadTemplate("Models/Nebula");
    circlePrefab = skyscene::LoadTemplate("Models/NebulaCircle");
    root = skyscene::FindOrCreate("Stars/StarsRoot/Nebula");
    if (!imagePrefab) return;

    int missing = 0;
    std::string firstMissing;
    for (const auto& rowPtr : Game::DataNebulaManager::Instance().Rows()) {
        const auto& row = *rowPtr;
        // Each corner needs both right ascension and declination, since both are indexed below.
        if (row.RD1.size() < 2 || row.RD2.size() < 2 || row.RD3.size() < 2 || row.RD4.size() < 2) {
            engine::Log::Warning(fmt::format("Nebula {}: corners incomplete, skipped", row.Id));
            continue;
        }
        std::string path = row.ImageURL;
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) path.resize(path.size() - 4);

        engine::GameObject* go = engine::Instantiate(imagePrefab.get(), root->transform(), false);
        auto* mr = go->GetComponent<engine::MeshRenderer>();
        // Decoded when the nebula first comes into view at a field where it shows.
        engine::Texture2D* picture = engine::TextureStreamer::Load("Nebula/" + path);
        const bool hasPicture = picture != nullptr;
        if (mr) {
            engine::Material* m = mr->material();
            if (hasPicture) m->SetTexture("_Texture", picture);
            m->renderQueue = renderorder::kNebulae;
            m->SetFloat("_Alpha", 0.0f);
            // Without its picture the quad would draw white: it stays off, the record stays.
            mr->SetEnabled(hasPicture);
            nebulaPrefabMR.push_back(mr);
        }
        if (!hasPicture && missing++ == 0) firstMissing = path;
        // Tiles of a larger picture are told by the picture's own name.
        const std::string pictureName = Global::UppercaseFirstLetter(path);
        const bool tile = IsTileName(pictureName);
        const std::string objName = tile ? pictureName : Global::UppercaseFirstLetter(DesignationOf(path));
        go->name = objName;

        // The table holds right ascension in degrees and LayoutPosition gets hours: 180 becomes
        // 12.
        const glm::vec3 c1 = skyscene::LayoutPosition(row.RD1[0] / 15.0, row.RD1[1]);
        const glm::vec3 c2 = skyscene::LayoutPosition(row.RD2[0] / 15.0, row.RD2[1]);
        const glm::vec3 c3 = skyscene::LayoutPosition(row.RD3[0] / 15.0, row.RD3[1]);
        const glm::vec3 c4 = skyscene::LayoutPosition(row.RD4[0] / 15.0, row.RD4[1]);
        // The vertices already carry the sky positions, so the object itself must add no offset or
        // turn.
        go->transform()->SetLocalPositionAndRotation(glm::vec3(0), glm::quat(1, 0, 0, 0));
        SetQuadMesh(go->GetComponent<engine::MeshFilter>(), c3, c2, c4, c1);
        const glm::vec3 centre = (c1 + c2 + c3 + c4) / 4.0f;
        // Stored before the tile test below, so that tiles fade and switch with the other
        // pictures.
        images_.push_back({go, centre, mr, picture});

        if (tile) continue;
        NebulaObject rec;
        if (circlePrefab) {
            // As a child of the picture, the circle cannot show while the picture is inactive. It
            // takes the same corners in the same order, so the two quads coincide.
            engine::GameObject* circle = engine::Instantiate(circlePrefab.get(), go->transform(), false);
            circle->transform()->SetLocalPositionAndRotation(glm::vec3(0), glm::quat(1, 0, 0, 0));
            SetQuadMesh(circle->GetComponent<engine::MeshFilter>(), c3, c2, c4, c1);
            if (auto* cr = circle->GetComponent<engine::MeshRenderer>()) {
                cr->material()->SetFloat("_Alpha", 0.5f);
                cr->material()->renderQueue = renderorder::kNebulaCircles;
                rec.cricleMR = cr;
            }
            circle->SetActive(false);
        }
        rec.uuid = row.Id;
        rec.name = row.Name.empty() ? objName + " 星云" : row.Name;
        rec.addName = row.Name;
        rec.path = path;
        rec.trans = go->transform();
        rec.pos = centre;
        const float len = glm::length(c1) * glm::length(c3);
        // Half the angle between corners 1 and 3 seen from the origin: corners 2 degrees apart
        // give 1. The length test avoids dividing by zero for a corner at the origin.
        rec.angle = len < 1e-15f ? 0.0f : skymath::AngleDeg(c1, c3) * 0.5f;
        // Right ascension averaged on the circle: pictures across 0h keep their place.
        rec.ra = float(skymath::CircularMeanDeg({row.RD1[0], row.RD2[0], row.RD3[0], row.RD4[0]}) / 15.0);
        rec.dec = (row.RD1[1] + row.RD2[1] + row.RD3[1] + row.RD4[1]) / 4.0f;
        // The first row with a name wins. A later one keeps its picture, which still fades through
        // images_, but its circle stays off because no record leads to it.
        if (Find(objName)) continue;  // one record per name
        // Each record has its own allocation, so its address holds while owned_ grows and the
        // pointer in nebulas remains valid.
        owned_.push_back(std::make_unique<NebulaObject>(rec));
        nebulas.emplace_back(objName, owned_.back().get());
    }
    if (missing > 0)
        engine::Log::Error("Nebula pictures missing under Nebula/: {} and {} more; the nebulae stay pickable",
                           firstMissing, missing - 1);
    // At 60 degrees the opacity is 0, so every picture starts inactive and none is requested yet.
    SetNebulaAlphaByView(60.0f);
}

void NebulaManager::SetNebulaAlphaByView(float view) {
    const float alpha = AlphaByView(view);
    curAlpha = alpha;
    engine::Camera* cam = Global::GetCamera();
    const glm::vec3 camPos = cam ? cam->transform()->position() : glm::vec3(0);
    const glm::vec3 camFwd = cam ? cam->transform()->forward() : glm::vec3(0, 0, 1);
    const float fov = cam ? cam->fieldOfView : view;
    auto visibleAt = [&](glm::vec3 starFramePos) {
        if (alpha <= 0) return false;
        const glm::vec3 dir = StarManager::Instance().GetPosByVec(starFramePos) - camPos;
        const float a = skymath::AngleDeg(camFwd, dir);
        // The 10 degree floor takes over below a 5 degree field: at 3 degrees, twice the field
        // would be only 6, and a large picture whose centre is off screen could vanish. At 8
        // degrees the limit is 16.
        return a < fov * 2.0f || a < 10.0f;
    };
    NebulaObject* picked = pickedNebula ? pickedNebula() : nullptr;
    // Pictures without a record (tiles of a larger picture) fade with the others.
    for (auto& img : images_) {
        if (!img.go) continue;
        const bool visible = visibleAt(img.centre);
        img.go->SetActive(visible);
        // Requested only while visible, so wide views and distant parts of the sky cause no
        // loading.
        if (visible && img.texture) img.texture->Request();
        if (img.picture) img.picture->material()->SetFloat("_Alpha", alpha);
    }
    for (const auto& [key, no] : nebulas) {
        if (!no->cricleMR) continue;
        // Reads the state set by the loop above, so the pictures have to be handled first.
        const bool visible = no->trans && no->trans->gameObject()->activeSelf();
        // A circle needs both the pick and a visible picture; with no pickedNebula callback,
        // picked is null and all circles go off.
        const bool on = visible && no == picked;
        no->cricleMR->gameObject()->SetActive(on);
        if (on) no->cricleMR->material()->SetFloat("_Alpha", alpha);
    }
}

void NebulaManager::ClearSelect() {
    NebulaObject* picked = pickedNebula ? pickedNebula() : nullptr;
    // Hides the circle at once but leaves the pick alone: if the callback still returns this
    // nebula, the next SetNebulaAlphaByView shows the circle again while its picture is visible.
    if (picked && picked->cricleMR) picked->cricleMR->gameObject()->SetActive(false);
}
