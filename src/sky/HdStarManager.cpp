#include "sky/HdStarManager.h"

#include <algorithm>

#include "app/base/Global.h"
#include "astro/CelestialCoordinates.h"
#include "astro/UtilsAstro.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/ComputeShader.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "sky/HdStarKernel.h"
#include "sky/SkyFade.h"
#include "sky/SkyScene.h"
#include "sky/SunSystemManager.h"

float HdStarManager::SizeByMagnitude(float magnitude) {
    if (magnitude < -5.0f) return 1.0f;
    return 1.0f - 0.04f * (std::min(magnitude, 20.0f) + 5.0f);
}

int HdStarManager::GroupCount(int count) {
    return std::max(1, hdstars::GroupCount(count));
}

namespace {
float ZoomMagnitudes(float projectionYY) {
    return 1.25f * std::log10(std::clamp(projectionYY * 0.4663f, 1.0f, 400.0f));
}
}  // namespace

float HdStarManager::DrawnIntensity(float magnitude, float projectionYY) {
    const float mEff = magnitude - ZoomMagnitudes(projectionYY);
    return std::clamp(std::pow(10.0f, -0.3f * (mEff - 4.0f)), 0.0f, 1.0f);
}

float HdStarManager::VisibleMagnitudeLimit(float projectionYY) {
    return 4.0f - std::log10(kDrawnAlphaMin) / 0.3f + ZoomMagnitudes(projectionYY) + kLimitMargin;
}

void HdStarManager::SetFloat(const char* name, float v) {
    for (auto* m : {hd_material.get(), hd_pointMaterial.get()})
        if (m) m->SetFloat(name, v);
}

void HdStarManager::SetMatrix(const char* name, const glm::mat4& v) {
    for (auto* m : {hd_material.get(), hd_pointMaterial.get()})
        if (m) m->SetMatrix(name, v);
}

engine::Material* HdStarManager::Material() {
    if (!hd_material) {
        const bool procedural = engine::GraphicsDevice::Caps().supportsComputeShaders;
        hd_material = skyscene::NewMaterial(procedural ? "sky/HdStarProcedural" : "sky/HdStar");
        if (hd_material) hd_material->SetFloat("_Alpha", 1.0f);
        if (fadeId_ == 0) fadeId_ = skyfade::Add([](const skyfade::Sky& s) { Instance().ApplySkyFade(s); });
    }
    return hd_material.get();
}

engine::ComputeShader* HdStarManager::PositionKernel() {
    if (!computeShader && engine::GraphicsDevice::Caps().supportsComputeShaders)
        computeShader = engine::ComputeShader::Find("sky/HdStarPositions");
    return computeShader.get();
}

void HdStarManager::ApplySkyFade(const skyfade::Sky& sky) {
    auto& draw = C_StarPositionCalculator::Instance();
    draw.RefreshBodyDraws();
    draw.UpdateVisible();
    SetFloat("_Alpha", sky.alpha);
}

HdStarTriple HdStarManager::CalculateStarPositions(const std::vector<glm::vec2>& raDec,
                                                   const std::vector<float>& magnitudes,
                                                   const std::vector<float>& bv) {
    const size_t n = std::min({raDec.size(), magnitudes.size(), bv.size()});
    HdStarTriple out;
    out.colors.resize(n);
    out.sizes.resize(n);
    for (size_t i = 0; i < n; ++i) {
        out.colors[i] = Global::BVToColor(bv[i]);
        out.sizes[i] = std::clamp(SizeByMagnitude(magnitudes[i]), 0.0f, 1.0f);
    }
    const DateTime layoutTime = UtilsAstro::m_StartTime;
    const double lon = UtilsAstro::m_Longitude, lat = UtilsAstro::m_Latitude;
    const glm::dmat3 m = CelestialCoordinates::J2000ToHorizonMatrix(lon, lat, layoutTime);
    std::vector<glm::vec2> input(raDec.begin(), raDec.begin() + n);
    lastRunOnGpu = !forceCpu && RunOnGpu(input, magnitudes, out.colors, m, out.positions);
    if (!lastRunOnGpu) hdstars::StarPositions(m, Global::SphereRadius, input, out.positions);
    engine::Log::Debug("HD stars placed on the {}: {}", lastRunOnGpu ? "GPU" : "CPU", n);
    return out;
}

bool HdStarManager::RunOnGpu(const std::vector<glm::vec2>& raDec, const std::vector<float>& magnitudes,
                             const std::vector<glm::vec4>& colors, const glm::dmat3& m,
                             std::vector<glm::vec3>& out) {
    if (!engine::GraphicsDevice::Caps().supportsComputeShaders || raDec.empty()) return false;
    PositionKernel();
    if (!computeShader) {
        engine::Log::ErrorOnce("Missing compute shader: Shaders/sky/HdStarPositions.comp");
        return false;
    }
    const int kernel = computeShader->FindKernel("CalculateHorizontalCoordinates");
    if (kernel < 0) return false;
    const int count = int(raDec.size());
    auto starData = std::make_shared<engine::ComputeBuffer>(count, 8);
    auto outputPositions = std::make_shared<engine::ComputeBuffer>(count, 12);
    auto starMagnitudes = std::make_shared<engine::ComputeBuffer>(count, 4);
    auto starColors = std::make_shared<engine::ComputeBuffer>(count, 16);
    auto debugOutput = std::make_shared<engine::ComputeBuffer>(count, 16);
    auto skyMatrix = std::make_shared<engine::ComputeBuffer>(9, 8);
    starData->SetData(raDec);
    starMagnitudes->SetData(std::span<const float>(magnitudes.data(), raDec.size()));
    starColors->SetData(colors);
    std::vector<double> cols(9);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) cols[c * 3 + r] = m[c][r];
    skyMatrix->SetData(cols);

    computeShader->SetFloat("SphereRadius", Global::SphereRadius);
    computeShader->SetInt("StarDataCount", count);
    computeShader->SetBuffer(kernel, "StarData", starData);
    computeShader->SetBuffer(kernel, "OutputPositions", outputPositions);
    computeShader->SetBuffer(kernel, "StarMagnitudes", starMagnitudes);
    computeShader->SetBuffer(kernel, "StarColors", starColors);
    computeShader->SetBuffer(kernel, "DebugOutput", debugOutput);
    computeShader->SetBuffer(kernel, "SkyMatrix", skyMatrix);
    const bool ok = computeShader->Dispatch(kernel, GroupCount(count), 1, 1);
    if (ok) {
        auto floats = outputPositions->GetData<float>();
        out.resize(count);
        for (int i = 0; i < count && size_t(3 * i + 2) < floats.size(); ++i)
            out[i] = glm::vec3(floats[3 * i], floats[3 * i + 1], floats[3 * i + 2]);
    }
    for (auto* b : {&starData, &outputPositions, &starMagnitudes, &starColors, &debugOutput, &skyMatrix})
        (*b)->Release();
    return ok;
}

void C_StarPositionCalculator::Start(const HdStarTriple& t) {
    engine::Log::Debug("星星数量-计算：" + std::to_string(t.positions.size()));
    _actualStarCount = int(std::min({t.positions.size(), t.sizes.size(), t.colors.size()}));
    procedural_ = engine::GraphicsDevice::Caps().supportsComputeShaders;
    if (procedural_) {
        // Brightest first, so that the stars a field of view shows are a prefix of the buffers.
        // Only the draw's own buffers are reordered: the tables keep their order.
        std::vector<int> order(_actualStarCount);
        for (int i = 0; i < _actualStarCount; ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&t](int a, int b) { return t.sizes[a] > t.sizes[b]; });
        std::vector<glm::vec3> positions(_actualStarCount);
        std::vector<glm::vec4> colors(_actualStarCount);
        sortedSizes_.resize(_actualStarCount);
        for (int i = 0; i < _actualStarCount; ++i) {
            positions[i] = t.positions[order[i]];
            sortedSizes_[i] = t.sizes[order[i]];
            colors[i] = t.colors[order[i]];
        }
        const float quadSize = HdStarManager::SizeByMagnitude(HdStarManager::kQuadMagnitude);
        quadCount_ = int(std::partition_point(sortedSizes_.begin(), sortedSizes_.end(),
                                              [quadSize](float s) { return s >= quadSize; }) -
                         sortedSizes_.begin());
        const int n = std::max(1, _actualStarCount);
        _starBuffer = std::make_shared<engine::ComputeBuffer>(n, 12);
        _sizeBuffer = std::make_shared<engine::ComputeBuffer>(n, 4);
        _colorBuffer = std::make_shared<engine::ComputeBuffer>(n, 16);
        _starBuffer->SetData(std::span<const glm::vec3>(positions.data(), _actualStarCount));
        _sizeBuffer->SetData(std::span<const float>(sortedSizes_.data(), _actualStarCount));
        _colorBuffer->SetData(std::span<const glm::vec4>(colors.data(), _actualStarCount));
    } else {
        // One quad per star: four corners at the star, the corner in uv, the size in normal.x.
        std::vector<glm::vec3> v, nrm;
        std::vector<glm::vec2> uv;
        std::vector<glm::vec4> col;
        std::vector<uint32_t> idx;
        v.reserve(4 * _actualStarCount);
        static const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < _actualStarCount; ++i) {
            const uint32_t b = uint32_t(v.size());
            for (const auto& c : corners) {
                v.push_back(t.positions[i]);
                nrm.push_back(glm::vec3(t.sizes[i], 0, 0));
                uv.push_back(c);
                col.push_back(t.colors[i]);
            }
            for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(b + k);
        }
        mesh_ = engine::NewObject<engine::Mesh>();
        mesh_->SetVertices(std::move(v));
        mesh_->SetNormals(std::move(nrm));
        mesh_->SetUVs(std::move(uv));
        mesh_->SetColors(std::move(col));
        mesh_->SetTriangles(std::move(idx));
    }
    InitializeRenderer();
}

void C_StarPositionCalculator::InitializeRenderer() {
    _camera = engine::Camera::main();
    engine::Material* mat = HdStarManager::Instance().Material();
    if (!_camera || !mat) {
        engine::Log::ErrorOnce("HD stars: no main camera or draw material; they are not drawn");
        return;
    }
    auto& hd = HdStarManager::Instance();
    if (procedural_) {
        mat->SetBuffer("_StarBuffer", _starBuffer);
        mat->SetBuffer("_StarSizes", _sizeBuffer);
        mat->SetBuffer("_StarColors", _colorBuffer);
        mat->SetInt("_FirstStar", 0);
        mat->SetInt("_Points", 0);
        hd.hd_pointMaterial = engine::NewObject<engine::Material>(*mat);
        hd.hd_pointMaterial->SetInt("_FirstStar", quadCount_);
        hd.hd_pointMaterial->SetInt("_Points", 1);
    }
    _commandBuffer = engine::NewObject<engine::CommandBuffer>();
    _commandBuffer->name = "HdStars";
    if (procedural_) {
        drawnCount_ = -1;
        UpdateVisible();
    } else {
        _commandBuffer->DrawMesh(mesh_.get(), glm::mat4(1.0f), mat, 0);
        drawnCount_ = quadCount_ = _actualStarCount;
    }
    _camera->AddCommandBuffer(engine::CameraEvent::AfterForwardAlpha, _commandBuffer.get());

    // The bodies and the ground go over the stars: each drawn once more after them.
    const auto& planets = SunSystemManager::Instance().planets;
    for (PlanetObject* po : planets) {
        if (!po || !po->gameObject) continue;
        auto* r = po->gameObject->GetComponentInChildren<engine::Renderer>(true);
        if (!r) continue;
        r->SetEnabled(false);
        AddBodyDraw(r);
    }
    if (groundRenderer)
        if (auto* g = groundRenderer()) AddBodyDraw(g);
    RefreshBodyDraws();
}

void C_StarPositionCalculator::UpdateVisible() {
    if (!procedural_ || !_commandBuffer || !_camera) return;
    const float limitSize = HdStarManager::SizeByMagnitude(
        HdStarManager::VisibleMagnitudeLimit(_camera->projectionMatrix()[1][1]));
    const int n = int(std::partition_point(sortedSizes_.begin(), sortedSizes_.end(),
                                           [limitSize](float s) { return s >= limitSize; }) -
                      sortedSizes_.begin());
    if (n == drawnCount_) return;
    drawnCount_ = n;
    IssueStarDraws();
}

void C_StarPositionCalculator::IssueStarDraws() {
    auto& hd = HdStarManager::Instance();
    _commandBuffer->Clear();
    const int quads = std::min(quadCount_, drawnCount_), points = drawnCount_ - quads;
    if (quads > 0)
        _commandBuffer->DrawProcedural(glm::mat4(1.0f), hd.Material(), 0, engine::MeshTopology::Triangles,
                                       6 * quads);
    if (points > 0 && hd.hd_pointMaterial)
        _commandBuffer->DrawProcedural(glm::mat4(1.0f), hd.hd_pointMaterial.get(), 0,
                                       engine::MeshTopology::Points, points);
}

void C_StarPositionCalculator::AddBodyDraw(engine::Renderer* r) {
    auto* cmd = engine::NewObject<engine::CommandBuffer>();
    _camera->AddCommandBuffer(engine::CameraEvent::AfterForwardAlpha, cmd);
    bodyDraws_.push_back({r, cmd});
}

void C_StarPositionCalculator::RefreshBodyDraws() {
    // A command draws its renderer even on a hidden object: follow the bodies' visibility.
    for (auto& d : bodyDraws_) {
        if (!d.cmd) continue;
        d.cmd->Clear();
        if (d.renderer && d.renderer->gameObject()->activeInHierarchy())
            d.cmd->DrawRenderer(d.renderer.get(), d.renderer->sharedMaterial());
    }
}

void C_StarPositionCalculator::SetDrawn(bool on) {
    if (!_camera || !_commandBuffer) return;
    _camera->RemoveCommandBuffer(engine::CameraEvent::AfterForwardAlpha, _commandBuffer.get());
    if (on) _camera->AddCommandBuffer(engine::CameraEvent::AfterForwardAlpha, _commandBuffer.get());
}

void C_StarPositionCalculator::Teardown() {
    if (_camera && _commandBuffer)
        _camera->RemoveCommandBuffer(engine::CameraEvent::AfterForwardAlpha, _commandBuffer.get());
    if (_commandBuffer) engine::DestroyImmediate(_commandBuffer.get());
    if (_starBuffer) _starBuffer->Release();
}
