/*
 * Draws a coordinate grid on a sphere just inside the star sphere, for either the horizon or the
 * equatorial system. All lines are built once at start and sorted into four level objects by how
 * round their degree is; after that only widths, level visibility and the root's rotation change.
 * SetStatus picks the system by turning the root, so both use the same lines. While the grid is
 * shown, Update keeps it in step with the sky and the zoom.
 */
#include "sky/MeshGrid.h"

#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "app/base/Global.h"
#include "astro/UtilsAstro.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/LineRenderer.h"
#include "sky/SkyLinks.h"
#include "sky/SkyScene.h"

// Coarsest test first, because a multiple of 20 also passes the later ones: 40 gives 1, 30 gives
// 2, 15 gives 3 and 7 gives 4. Negative degrees work alike, as the remainder of a multiple is zero
// for either sign.
int MeshGrid::LevelOf(int v) {
    if (v % 20 == 0) return 1;
    if (v % 10 == 0) return 2;
    if (v % 5 == 0) return 3;
    return 4;
}

// Levels add up: at 60 degrees only the lines every 20 degrees show, at 12 those every 5, and at 5
// or less every single degree. The bounds themselves belong to the finer side.
int MeshGrid::VisibleLevels(float v) {
    if (v > 25) return 1;
    if (v > 12) return 2;
    if (v > 5) return 3;
    return 4;
}

// Angles in degrees, y up: azimuth 0 points along +x and 90 along +z.
glm::vec3 MeshGrid::GetPosition(float az, float alt, float radius) {
    const float k = 0.017453292f;
    return {std::cos(az * k) * std::cos(alt * k) * radius, std::sin(alt * k) * radius,
            std::sin(az * k) * std::cos(alt * k) * radius};
}

// The inverse of GetPosition for any radius. (0, 0, -1) gives atan2 = -90, wrapped to azimuth 270,
// and altitude 0; a vector of almost no length gives (0, 0).
glm::vec2 MeshGrid::GetAngle(glm::vec3 p) {
    const float len = glm::length(p);
    const glm::vec3 u = len < 1e-5f ? glm::vec3(0) : p / len;
    float az = glm::degrees(std::atan2(u.z, u.x));
    if (az < 0) az += 360.0f;
    const float alt = glm::degrees(std::atan2(u.y, std::sqrt(u.x * u.x + u.z * u.z)));
    return {az, alt};
}

void MeshGrid::Start() {
    m_latitude = UtilsAstro::m_Latitude;
    m_longitude = UtilsAstro::m_Longitude;
    m_time = UtilsAstro::SkyTime();
    if (auto* t = skyscene::LoadTemplate("Models/GridLine"))
        linePrefab = t->GetComponentInChildren<engine::LineRenderer>(true);
    root = skyscene::FindOrCreate("grid_root");
    root->transform()->SetLocalPositionAndRotation(glm::vec3(0), glm::quat(1, 0, 0, 0));
    for (int i = 0; i < 4; ++i) {
        // Level objects already under the root are reused by name, and only the absent ones are
        // created.
        const std::string name = "lv" + std::to_string(i + 1);
        engine::Transform* t = root->transform()->Find(name);
        lv[i] = t ? t->gameObject() : engine::GameObject::Create(name, root->transform());
    }
    initFinish = true;
    // The levels must exist by now, since each line is made as a child of one. Hiding comes last,
    // so the grid starts complete but unseen.
    GenerateLines();
    UpdateLevel();
    SetStatus(GridStatus::Hide);
}

void MeshGrid::GenerateLines() {
    if (!linePrefab) return;
    const float radius = Global::SphereRadius - 1.0f;
    auto make = [&](const std::string& name, int degrees, std::vector<glm::vec3> points) {
        auto* lr = engine::Instantiate(linePrefab.get(), lv[LevelOf(degrees) - 1]->transform(), false);
        lr->transform()->SetLocalPositionAndRotation(glm::vec3(0), glm::quat(1, 0, 0, 0));
        lr->gameObject()->name = name;
        lr->SetPositions(std::move(points));
        lineRenderers.push_back(lr);
    };
    // Lines of constant azimuth, though named "lat". They stop at 89 degrees either way, short of
    // the poles where they would all meet.
    for (int a = 0; a <= 360; ++a) {
        std::vector<glm::vec3> pts;
        for (int h = -89; h <= 89; ++h) pts.push_back(GetPosition(float(a), float(h), radius));
        make("lat" + std::to_string(a), a, std::move(pts));
    }
    for (int h = -89; h <= 89; ++h) {
        std::vector<glm::vec3> pts;
        // Runs to 360 inclusive so that the last point closes the ring on the first.
        for (int a = 0; a <= 360; ++a) pts.push_back(GetPosition(float(a), float(h), radius));
        make("lon" + std::to_string(h), h, std::move(pts));
    }
}

void MeshGrid::UpdateLevel() {
    const float v = SkyLinks::FieldOfView();
    // Widths are rewritten only when the field of view changes, as this touches hundreds of
    // renderers. Scaling with the view keeps the lines about equally thick on screen: 60 degrees
    // gives 6, 10 gives 1.
    if (v != curView) {
        for (auto& lr : lineRenderers) {
            if (!lr) continue;
            lr->startWidth = v * 0.1f;
            lr->endWidth = v * 0.1f;
        }
        curView = v;
    }
    const int levels = VisibleLevels(v);
    for (int i = 0; i < 4; ++i)
        if (lv[i]) lv[i]->SetActive(i < levels);
}

glm::quat MeshGrid::EquatorialFrame() {
    // Grid y onto the pole and grid azimuth 0 onto RA 0h, in the star sphere's frame; the
    // star sphere's rotation then carries it to the present sky.
    const glm::vec3 y = glm::normalize(UtilsAstro::m_InitEarthAxis);
    // Removes the part along the pole to leave a right angle: pole (0, 1, 0) and forward (1, 1, 0)
    // give x = (1, 0, 0).
    glm::vec3 x = UtilsAstro::m_InitEarthForward - glm::dot(UtilsAstro::m_InitEarthForward, y) * y;
    // Forward lies along the pole and gives no azimuth direction, so only the y axis is aligned.
    if (glm::length(x) < 1e-5f) return engine::Quat::FromToRotation(glm::vec3(0, 1, 0), y);
    x = glm::normalize(x);
    const glm::vec3 z = glm::cross(x, y);
    return glm::quat_cast(glm::mat3(x, y, z));
}

void MeshGrid::SetStatus(GridStatus status) {
    if (!root) return;
    switch (status) {
        case GridStatus::Hide:
            root->SetActive(false);
            // PreMeshStatus is left alone here, so it still names the system shown last.
            MeshStatus = status;
            break;
        case GridStatus::HorizonCoordinate:
            root->SetActive(true);
            root->transform()->SetRotation(glm::quat(1, 0, 0, 0));
            MeshStatus = PreMeshStatus = status;
            break;
        case GridStatus::EquatorialCoordinate:
            m_equatorialCoordinateUp = EquatorialFrame();
            root->SetActive(true);
            // The right factor acts first: grid to star sphere, then star sphere to the present
            // sky. The frame is kept for Update, which repeats only this product.
            root->transform()->SetRotation(UtilsAstro::EarchQuaternion * m_equatorialCoordinateUp);
            MeshStatus = PreMeshStatus = status;
            break;
        default:
            break;
    }
}

void MeshGrid::Update() {
    // A hidden grid does no work; its widths and levels catch up on the first update after it is
    // shown.
    if (!GridActive || !initFinish || !root || !root->activeSelf()) return;
    // The equatorial grid turns with the sky (and follows a change of place).
    if (MeshStatus == GridStatus::EquatorialCoordinate)
        root->transform()->SetRotation(UtilsAstro::EarchQuaternion * m_equatorialCoordinateUp);
    UpdateLevel();
}

engine::GameObject* MeshGrid::Root() const {
    return root.get();
}
// Index 0 to 3, one less than the number LevelOf returns; it is not range-checked.
engine::GameObject* MeshGrid::Level(int i) const {
    return lv[i].get();
}
