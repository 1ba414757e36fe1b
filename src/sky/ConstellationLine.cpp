/*
 * Builds a scene object for each row of the constellation name table and answers which
 * constellation lies nearest to a point. Start fetches the line prefab and the parent object, then
 * Setup walks the table: it works out a centre, adds the line segments and asks
 * ConstellationTexturePos for the picture. The picture code finds where the texture's corners must
 * lie for three known image points to land on three sky points. The records belong to owned_,
 * while Stars and the click selection hold plain pointers to them. Selecting a constellation
 * brightens its picture and leaving it resets the pictures' brightness.
 */
#include "sky/ConstellationLine.h"

#include <limits>

#include "data/GameTables.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureStreamer.h"
#include "sky/SkyMath.h"
#include "sky/SkyScene.h"
#include "sky/StarManager.h"

namespace {
// These ids take their centre from the table's RA and DEC columns in GetRaDec, and in Setup they
// keep that centre as pos even when a picture loads. Both places must use the same test, or pos
// would move to the middle of the picture for them.
bool KeepsTableCentre(int id) {
    return id == 59 || id == 74 || id == 75;
}

// (ra hours, dec degrees) of a constellation's centre. The three registration points are
// averaged with right ascension taken on the circle, so figures across 0h keep their centre.
glm::dvec2 GetRaDec(const Game::DataConstellationName& row) {
    // All three points must be complete pairs; otherwise the table's own centre is used.
    if (!KeepsTableCentre(row.ID) && row.RaDec1.size() == 2 && row.RaDec2.size() == 2 &&
        row.RaDec3.size() == 2) {
        // A plain mean fails across 0h: 350, 10 and 30 degrees would average to 130, while the
        // circular mean gives 10.
        const double ra = skymath::CircularMeanDeg({row.RaDec1[0], row.RaDec2[0], row.RaDec3[0]});
        const double dec = (double(row.RaDec1[1]) + row.RaDec2[1] + row.RaDec3[1]) / 3.0;
        return {ra / 15.0, dec};
    }
    // RA is stored in degrees and the result is in hours, so 180 becomes 12.
    return {row.RA / 15.0, row.DEC};
}

// The size test keeps the compare offset from wrapping below zero, and a name that is just ".png"
// is returned unchanged. The match is case-sensitive: "a.png" becomes "a", but "a.PNG" stays as it
// is.
std::string StripPng(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0 ? name.substr(0, name.size() - 4)
                                                                            : name;
}

// Adds one segment under the constellation's object and records it in co->line. Right ascensions
// arrive in degrees and are divided by 15 for LayoutPosition, but the cell keeps them in degrees.
void InstantiateLine(engine::LineRenderer* prefab, float ra, float dec, float ra2, float dec2,
                     const std::string& name, ConstellationObject* co) {
    const glm::vec3 p1 = skyscene::LayoutPosition(ra / 15.0, dec);
    const glm::vec3 p2 = skyscene::LayoutPosition(ra2 / 15.0, dec2);
    auto* line = engine::Instantiate(prefab, co->gameObject->transform(), false);
    line->transform()->SetLocalPositionAndRotation(glm::vec3(0), glm::quat(1, 0, 0, 0));
    line->SetPositionCount(2);
    line->SetPosition(0, p1);
    // Both ends start at p1, so the line has no length yet. The real end is kept in cell.to, and
    // cell.forward holds the whole way from start to end.
    line->SetPosition(1, p1);
    ConstellationLineCell cell;
    cell.gameObject = line->gameObject();
    cell.from = p1;
    cell.to = p2;
    cell.forward = p2 - p1;
    cell.pos = p1;
    cell.ra = ra;
    cell.dec = dec;
    if (!name.empty()) line->gameObject()->name = name;
    line->gameObject()->SetActive(false);
    co->line.push_back(cell);
}
}  // namespace

// The prefab and the parent must be in place before Setup runs. Without the prefab, Setup still
// creates the records but adds no lines; the parent is dereferenced there without a test.
void ConstellationLine::Start() {
    if (auto* t = skyscene::LoadTemplate("Models/Line"))
        ConstellationLinePrefab = t->GetComponentInChildren<engine::LineRenderer>(true);
    ConstellationParent = skyscene::FindOrCreate("Stars/StarsRoot/ConstellationParent");
    Setup();
}

void ConstellationLine::Setup() {
    Stars.clear();
    int missingPictures = 0;
    std::string firstMissing;
    const auto& lines = Game::DataConstellationLineManager::Instance();
    for (const auto& rowPtr : Game::DataConstellationNameManager::Instance().Rows()) {
        const auto& row = *rowPtr;
        // Each record has its own allocation, so its address stays the same when owned_ grows and
        // the pointers in Stars remain valid.
        owned_.push_back(std::make_unique<ConstellationObject>());
        ConstellationObject* co = owned_.back().get();
        co->gameObject = engine::GameObject::Create(row.CH, ConstellationParent->transform());
        const glm::dvec2 c = GetRaDec(row);
        auto* anchor = engine::GameObject::Create("pos", co->gameObject->transform());
        const glm::vec3 centre = skyscene::LayoutPosition(c.x, c.y);
        // The anchor stays at this centre. co->pos starts out equal to it but may be replaced by
        // the picture's position further down.
        anchor->transform()->SetLocalPosition(centre);
        co->name = row.CH;
        co->name_en = row.EN;
        co->uuid = row.Uuid;
        co->dataId = row.DATAID;
        co->tips = row.Tips;
        co->ra = float(c.x);
        co->dec = float(c.y);
        co->pos = centre;
        co->position = anchor->transform();

        if (ConstellationLinePrefab)
            for (const auto& l : lines.GetDataListById(row.ID))
                InstantiateLine(ConstellationLinePrefab.get(), l->RA, l->DEC, l->RA_2, l->DEC_2, "", co);

        if (!row.FileName.empty()) {
            engine::GameObject* pic = ConstellationTexturePos::Instance().LoadTextureByName(row.FileName);
            if (pic) {
                pic->name = row.CH;
                co->textureTransform = pic->transform();
                // The picture stands at the mean of its three sky points, and that becomes the
                // constellation's pos, except for the ids that keep the table centre.
                if (!KeepsTableCentre(row.ID)) co->pos = pic->transform()->localPosition();
            }
            // The two further positions do not depend on the picture having loaded. hasOtherPos
            // tells readers whether pos2 and pos3 were filled in.
            if (row.Pos2.size() == 2 && row.Pos3.size() == 2) {
                co->pos2 = skyscene::LayoutPosition(row.Pos2[0] / 15.0, row.Pos2[1]);
                co->pos3 = skyscene::LayoutPosition(row.Pos3[0] / 15.0, row.Pos3[1]);
                co->hasOtherPos = true;
            }
            if (pic) {
                co->texMeshRender = pic->GetComponent<engine::MeshRenderer>();
                // The picture starts out both inactive and with zero alpha, so activating the
                // object alone does not bring it into view.
                pic->SetActive(false);
                if (co->texMeshRender) co->texMeshRender->material()->SetFloat("_Alpha", 0.0f);
            } else {
                // Every null result counts here, including a row with incomplete registration
                // values or a missing quad template. Just the first name is kept for the summary
                // line.
                if (missingPictures++ == 0) firstMissing = row.FileName;
            }
        }
        Stars.push_back(co);
    }
    // Art is an optional install: one line says what is missing.
    if (missingPictures > 0)
        engine::Log::Error(
            "ConstellationTex not found: {} ({} pictures missing under Illustrations/; "
            "constellations keep their lines)",
            firstMissing, missingPictures);
}

// Scans all constellations and compares squarely in scene space: GetPosByVec converts each stored
// pos before the distance is taken. There is no distance limit, so a far-off point still gets the
// nearest name, and on a tie the earlier table row wins.
std::optional<std::string> ConstellationLine::GetConstellationNameByPos(glm::vec3 pos) const {
    float best = std::numeric_limits<float>::max();
    const ConstellationObject* found = nullptr;
    for (const ConstellationObject* co : Stars) {
        const float d = glm::distance(StarManager::Instance().GetPosByVec(co->pos), pos);
        if (d < best) {
            best = d;
            found = co;
        }
    }
    if (!found) return std::nullopt;
    return found->name;
}

void ConstellationLine::SetHighlight(ConstellationObject* co) {
    if (co && co->texMeshRender) co->texMeshRender->material()->SetFloat("_BrightnessBoost", 0.5f);
}

// Resets every picture, so the caller need not know which one was highlighted.
void ConstellationLine::RestoreHighlight() {
    for (ConstellationObject* co : Stars)
        if (co->texMeshRender) co->texMeshRender->material()->SetFloat("_BrightnessBoost", 0.3f);
}

// Builds a new quad on each call, using the first row with this file name; later rows with the
// same name are not looked at. All checks come before the quad is instantiated, so a null result
// leaves no half-built picture in the scene.
engine::GameObject* ConstellationTexturePos::LoadTextureByName(const std::string& fileName) {
    const Game::DataConstellationName* row = nullptr;
    for (const auto& r : Game::DataConstellationNameManager::Instance().Rows())
        if (r->FileName == fileName) {
            row = r.get();
            break;
        }
    // Elements 0 and 1 of each of these lists are read below, so a shorter list has to be turned
    // away first.
    if (!row || row->TexturePos1.size() < 2 || row->TexturePos2.size() < 2 || row->TexturePos3.size() < 2 ||
        row->RaDec1.size() < 2 || row->RaDec2.size() < 2 || row->RaDec3.size() < 2 ||
        row->TextureSize.size() < 2)
        return nullptr;
    // Art is optional: a missing picture is reported by the caller in one line.
    // Decoded when the figure first comes into view.
    auto* image = engine::TextureStreamer::Load("Illustrations/" + StripPng(fileName));
    if (!image) return nullptr;
    auto* prefab = skyscene::LoadTemplate("Models/ConstellationTexture");
    if (!image || !prefab) return nullptr;
    auto* parent = StarManager::Instance().ConstellationTexturesParentsTrans.get();
    // The parent held by StarManager may not be set yet; the object is then found or created by
    // its path.
    if (!parent) parent = skyscene::FindOrCreate("Stars/ConstellationTextures")->transform();
    engine::GameObject* quad = engine::Instantiate(prefab, parent, false);
    quad->name = fileName;
    if (auto* r = quad->GetComponent<engine::MeshRenderer>()) r->material()->SetTexture("_Texture", image);
    const std::array<glm::vec2, 3> img = {glm::vec2(row->TexturePos1[0], row->TexturePos1[1]),
                                          glm::vec2(row->TexturePos2[0], row->TexturePos2[1]),
                                          glm::vec2(row->TexturePos3[0], row->TexturePos3[1])};
    const std::array<glm::vec3, 3> sky = {skyscene::LayoutPosition(row->RaDec1[0] / 15.0, row->RaDec1[1]),
                                          skyscene::LayoutPosition(row->RaDec2[0] / 15.0, row->RaDec2[1]),
                                          skyscene::LayoutPosition(row->RaDec3[0] / 15.0, row->RaDec3[1])};
    // The pixel size comes from the table and not from the image, so the quad can be placed before
    // the picture is decoded.
    PositionTextureOnThreePoints(quad, img, sky, glm::vec2(row->TextureSize[0], row->TextureSize[1]));
    return quad;
}

void ConstellationTexturePos::PositionTextureOnThreePoints(engine::GameObject* quad,
                                                           const std::array<glm::vec2, 3>& image,
                                                           const std::array<glm::vec3, 3>& world,
                                                           glm::vec2 size) {
    const glm::vec3 c = (world[0] + world[1] + world[2]) / 3.0f;
    quad->transform()->SetLocalPositionAndRotation(c, glm::quat(1, 0, 0, 0));
    std::array<glm::vec3, 3> v;
    std::array<glm::vec2, 3> uv;
    for (int i = 0; i < 3; ++i) {
        v[i] = world[i] - c;
        // Image y counts down from the top while texture v counts up from the bottom. In a picture
        // 512 pixels high, y = 128 gives v = 1 - 0.25 = 0.75. Both sizes must be non-zero.
        uv[i] = glm::vec2(image[i].x / size.x, 1.0f - image[i].y / size.y);
    }
    auto* mf = quad->GetComponent<engine::MeshFilter>();
    if (!mf) return;
    // The corners depend on this picture's own registration points, so each quad needs a mesh of
    // its own.
    auto* mesh = engine::NewObject<engine::Mesh>();
    const auto corners = FullTextureCorners(uv, v);
    mesh->SetVertices({corners[0], corners[1], corners[2], corners[3]});
    // The UVs must follow the corner order of FullTextureCorners. The two triangles share the
    // diagonal from corner 0 to corner 2.
    mesh->SetUVs({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    mf->SetSharedMesh(mesh);
}

void ConstellationClick::EntryConstellation(ConstellationObject* co) {
    // Entering the selected constellation again does nothing, so showInfo is not called repeatedly
    // for it.
    if (co == currentSelectConstellation) return;
    // The selection is stored before the callback runs, so showInfo already sees the new value.
    currentSelectConstellation = co;
    if (showInfo) showInfo(co);
    ConstellationLine::Instance().SetHighlight(co);
}

void ConstellationClick::ExitConstellation() {
    // Clearing the selection also lets the same constellation pass the repeat test in
    // EntryConstellation next time.
    currentSelectConstellation = nullptr;
    ConstellationLine::Instance().RestoreHighlight();
}
