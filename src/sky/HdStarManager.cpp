/*
 * Places the high-definition stars and draws them after the main camera's forward pass.
 * HdStarManager computes colours, sizes and positions, on the GPU where that works and otherwise
 * on the CPU, and owns the materials. C_StarPositionCalculator::Start takes that result and either
 * sorts it into pieces of sky for procedural draws or builds one mesh of quads. The sort order
 * carries the rest: UpdateVisible cuts each piece at the faintest size worth drawing, and
 * VisibleRanges passes on the pieces inside the view. The sky fade callback refreshes the body
 * draws, the cut and the alpha together.
 */
#include "sky/HdStarManager.h"

#include <algorithm>
#include <cmath>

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
#include "engine/render/ShaderProperties.h"
#include "sky/HdStarKernel.h"
#include "sky/SkyFade.h"
#include "sky/SkyScene.h"
#include "sky/SunSystemManager.h"

// Falls linearly from 1 at magnitude -5 to 0 at 20, so magnitude 0 gives 0.8. Because it never
// rises with magnitude, the size can stand in for brightness both when sorting and when cutting
// off faint stars.
float HdStarManager::SizeByMagnitude(float magnitude) {
    if (magnitude < -5.0f) return 1.0f;
    return 1.0f - 0.04f * (std::min(magnitude, 20.0f) + 5.0f);
}

int HdStarManager::GroupCount(int count) {
    return std::max(1, hdstars::GroupCount(count));
}

namespace {
// Reads the rotation back from the material itself, so culling turns the sky by the same matrix
// the material holds.
glm::mat4 DrawRotation(const engine::Material* m) {
    return m ? m->properties().GetMatrix("_RotationMatrix") : glm::mat4(1.0f);
}

// Magnitudes gained by zooming in. A scaled projection term of 1 or less gains nothing, 100 gains
// 2.5, and the cap of 400 limits the gain to about 3.25.
float ZoomMagnitudes(float projectionYY) {
    return 1.25f * std::log10(std::clamp(projectionYY * 0.4663f, 1.0f, 400.0f));
}
}  // namespace

// Full intensity down to an effective magnitude of 4, then about half for each further magnitude:
// without zoom, magnitude 6 gives 10^-0.6, about 0.25.
float HdStarManager::DrawnIntensity(float magnitude, float projectionYY) {
    const float mEff = magnitude - ZoomMagnitudes(projectionYY);
    return std::clamp(std::pow(10.0f, -0.3f * (mEff - 4.0f)), 0.0f, 1.0f);
}

float HdStarManager::VisibleMagnitudeLimit(float projectionYY) {
    return 4.0f - std::log10(kDrawnAlphaMin) / 0.3f + ZoomMagnitudes(projectionYY) + kLimitMargin;
}

// The point material is a separate copy, so a value set on one does not reach the other. Either
// may still be missing.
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
        // C_StarPositionCalculator::Start chooses between buffers and a mesh by the same
        // capability, so the shader picked here matches the data it is given.
        const bool procedural = engine::GraphicsDevice::Caps().supportsComputeShaders;
        hd_material = skyscene::NewMaterial(procedural ? "sky/HdStarProcedural" : "sky/HdStar");
        if (hd_material) hd_material->SetFloat("_Alpha", 1.0f);
        // A fadeId_ of 0 means not yet registered, which keeps the callback from being added again
        // if the material is rebuilt.
        if (fadeId_ == 0) fadeId_ = skyfade::Add([](const skyfade::Sky& s) { Instance().ApplySkyFade(s); });
    }
    return hd_material.get();
}

// Looked up on first use and then kept; a failed lookup is tried again on the next call.
engine::ComputeShader* HdStarManager::PositionKernel() {
    if (!computeShader && engine::GraphicsDevice::Caps().supportsComputeShaders)
        computeShader = engine::ComputeShader::Find("sky/HdStarPositions");
    return computeShader.get();
}

// The draws follow hidden bodies and the current zoom through this callback, not just the fade.
void HdStarManager::ApplySkyFade(const skyfade::Sky& sky) {
    auto& draw = C_StarPositionCalculator::Instance();
    draw.RefreshBodyDraws();
    draw.UpdateVisible();
    SetFloat("_Alpha", sky.alpha);
}

HdStarTriple HdStarManager::CalculateStarPositions(const std::vector<glm::vec2>& raDec,
                                                   const std::vector<float>& magnitudes,
                                                   const std::vector<float>& bv) {
    // The shortest list decides the count, so no index runs past the end of another.
    const size_t n = std::min({raDec.size(), magnitudes.size(), bv.size()});
    HdStarTriple out;
    out.colors.resize(n);
    out.sizes.resize(n);
    for (size_t i = 0; i < n; ++i) {
        out.colors[i] = Global::BVToColor(bv[i]);
        out.sizes[i] = std::clamp(SizeByMagnitude(magnitudes[i]), 0.0f, 1.0f);
    }
    // The layout is for the start time and place. These positions are in the star sphere's frame,
    // which VisibleRanges turns by the material's rotation.
    const DateTime layoutTime = UtilsAstro::m_StartTime;
    const double lon = UtilsAstro::m_Longitude, lat = UtilsAstro::m_Latitude;
    const glm::dmat3 m = CelestialCoordinates::J2000ToHorizonMatrix(lon, lat, layoutTime);
    // Trimmed to n because RunOnGpu takes its count from this list, and the CPU kernel sizes its
    // output by it.
    std::vector<glm::vec2> input(raDec.begin(), raDec.begin() + n);
    // A GPU failure of any kind falls through to the CPU kernel, which resizes and refills the
    // positions.
    lastRunOnGpu = !forceCpu && RunOnGpu(input, magnitudes, out.colors, m, out.positions);
    if (!lastRunOnGpu) hdstars::StarPositions(m, Global::SphereRadius, input, out.positions);
    engine::Log::Debug("HD stars placed on the {}: {}", lastRunOnGpu ? "GPU" : "CPU", n);
    return out;
}

// Returns false whenever the caller has to compute the positions itself. The readback happens
// before returning, so out is filled on success.
bool HdStarManager::RunOnGpu(const std::vector<glm::vec2>& raDec, const std::vector<float>& magnitudes,
                             const std::vector<glm::vec4>& colors, const glm::dmat3& m,
                             std::vector<glm::vec3>& out) {
    // An empty list goes to the CPU path too, which simply yields no positions.
    if (!engine::GraphicsDevice::Caps().supportsComputeShaders || raDec.empty()) return false;
    PositionKernel();
    if (!computeShader) {
        engine::Log::ErrorOnce("Missing compute shader: Shaders/sky/HdStarPositions.comp");
        return false;
    }
    const int kernel = computeShader->FindKernel("CalculateHorizontalCoordinates");
    if (kernel < 0) return false;
    const int count = int(raDec.size());
    // The second argument is the element size in bytes: 8 for two floats, 12 for three, 16 for
    // four.
    auto starData = std::make_shared<engine::ComputeBuffer>(count, 8);
    auto outputPositions = std::make_shared<engine::ComputeBuffer>(count, 12);
    auto starMagnitudes = std::make_shared<engine::ComputeBuffer>(count, 4);
    auto starColors = std::make_shared<engine::ComputeBuffer>(count, 16);
    auto debugOutput = std::make_shared<engine::ComputeBuffer>(count, 16);
    // The matrix travels as nine doubles in a buffer, so its entries are not rounded to float on
    // the way.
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
    // Groups are rounded up: 130 stars need 3 groups of 64. StarDataCount tells the kernel how
    // many entries of the last group are real.
    const bool ok = computeShader->Dispatch(kernel, GroupCount(count), 1, 1);
    if (ok) {
        auto floats = outputPositions->GetData<float>();
        out.resize(count);
        // The positions come back as a flat list, three floats per star; the bound also stops the
        // loop if fewer arrive.
        for (int i = 0; i < count && size_t(3 * i + 2) < floats.size(); ++i)
            out[i] = glm::vec3(floats[3 * i], floats[3 * i + 1], floats[3 * i + 2]);
    }
    for (auto* b : {&starData, &outputPositions, &starMagnitudes, &starColors, &debugOutput, &skyMatrix})
        (*b)->Release();
    // The driver keeps the last dispatch's buffers (6.6 MB here) until the next dispatch: one over
    // no stars with one-element buffers lets it give them back.
    if (ok) {
        // Holds the small buffers until the empty dispatch has been issued.
        std::vector<std::shared_ptr<engine::ComputeBuffer>> small;
        for (const char* name :
             {"StarData", "OutputPositions", "StarMagnitudes", "StarColors", "DebugOutput"}) {
            // One element of 16 bytes is enough for the widest element bound above, so the same
            // size serves all five names.
            small.push_back(std::make_shared<engine::ComputeBuffer>(1, 16));
            computeShader->SetBuffer(kernel, name, small.back());
        }
        small.push_back(std::make_shared<engine::ComputeBuffer>(9, 8));
        computeShader->SetBuffer(kernel, "SkyMatrix", small.back());
        // With a count of zero the dispatch has no stars to place.
        computeShader->SetInt("StarDataCount", 0);
        computeShader->Dispatch(kernel, 1, 1, 1);
        for (auto& b : small) b->Release();
    }
    return ok;
}

// Prepares the draw data and then sets up the renderer. procedural_ is decided here first, because
// InitializeRenderer and UpdateVisible depend on it.
void C_StarPositionCalculator::Start(const HdStarTriple& t) {
    engine::Log::Debug("星星数量-计算：" + std::to_string(t.positions.size()));
    _actualStarCount = int(std::min({t.positions.size(), t.sizes.size(), t.colors.size()}));
    procedural_ = engine::GraphicsDevice::Caps().supportsComputeShaders;
    if (procedural_) {
        // The quads, then the points, each by piece of sky and brightest first within a piece.
        // Only the draw's own buffers are reordered: the tables keep their order.
        const float quadSize = HdStarManager::SizeByMagnitude(HdStarManager::kQuadMagnitude);
        std::vector<int> order(_actualStarCount), cell(_actualStarCount);
        for (int i = 0; i < _actualStarCount; ++i) {
            order[i] = i;
            cell[i] = hdstars::SkyCell(t.positions[i]);
        }
        // Stars at least as large as the size for kQuadMagnitude are draw 0, the quads; the rest
        // are draw 1, the points.
        const auto draw = [&](int i) { return t.sizes[i] >= quadSize ? 0 : 1; };
        // Sorting by draw, then cell, then falling size makes each cell's stars in one draw a
        // single unbroken run with the brightest first. The begin and end indices below and the
        // search in UpdateVisible both rely on this.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            if (draw(a) != draw(b)) return draw(a) < draw(b);
            if (cell[a] != cell[b]) return cell[a] < cell[b];
            return t.sizes[a] > t.sizes[b];
        });
        std::vector<glm::vec3> positions(_actualStarCount);
        std::vector<glm::vec4> colors(_actualStarCount);
        sortedSizes_.resize(_actualStarCount);
        std::vector<Chunk> byCell(hdstars::kSkyCells);
        // Summed in double so that adding many float positions does not lose precision in the
        // centre.
        std::vector<glm::dvec3> sums(hdstars::kSkyCells, glm::dvec3(0.0));
        std::vector<int> counts(hdstars::kSkyCells, 0);
        // -1 marks a draw with no stars yet, since 0 is a valid first index.
        for (auto& c : byCell)
            for (int d = 0; d < 2; ++d) c.begin[d] = c.end[d] = -1;
        quadCount_ = 0;
        for (int k = 0; k < _actualStarCount; ++k) {
            const int i = order[k], d = draw(i);
            positions[k] = t.positions[i];
            sortedSizes_[k] = t.sizes[i];
            colors[k] = t.colors[i];
            Chunk& c = byCell[cell[i]];
            // As the run is unbroken, the first star sets begin and each later one moves end
            // along: indices 5, 6 and 7 give begin 5 and end 8.
            if (c.begin[d] < 0) c.begin[d] = k;
            c.end[d] = k + 1;
            sums[cell[i]] += glm::dvec3(positions[k]);
            ++counts[cell[i]];
            if (d == 0) ++quadCount_;
        }
        chunks_.clear();
        for (int ci = 0; ci < hdstars::kSkyCells; ++ci) {
            Chunk& c = byCell[ci];
            if (counts[ci] == 0) continue;
            c.centre = glm::vec3(sums[ci] / double(counts[ci]));
            for (int d = 0; d < 2; ++d) {
                // An unused draw becomes the empty range 0 to 0, so UpdateVisible can form
                // iterators from it.
                if (c.begin[d] < 0) c.begin[d] = c.end[d] = 0;
                // One sphere has to enclose the cell's quads and points alike, because both draws
                // are culled by it.
                for (int k = c.begin[d]; k < c.end[d]; ++k)
                    c.radius = std::max(c.radius, glm::length(positions[k] - c.centre));
            }
            chunks_.push_back(c);
        }
        // With no stars the buffers still get one element.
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
            // Two triangles per quad, offset by the star's first vertex: star 2 starts at vertex 8
            // and uses 8, 9, 10 and 8, 10, 11.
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

// Needs the main camera and the draw material. On a first run, returning early leaves
// _commandBuffer unset, which UpdateVisible and SetDrawn take as nothing to do.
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
        mat->SetInt("_Points", 0);
        // The copy is made after the star buffers are set on the original, and _Points is then the
        // one value changed on it.
        hd.hd_pointMaterial = engine::NewObject<engine::Material>(*mat);
        hd.hd_pointMaterial->SetInt("_Points", 1);
    }
    _commandBuffer = engine::NewObject<engine::CommandBuffer>();
    _commandBuffer->name = "HdStars";
    if (procedural_) {
        // Sizes run from 0 to 1, so -1 matches no limit and forces the first count. UpdateVisible
        // returns early without a command buffer, which is why this comes after its creation.
        shownLimit_ = -1.0f;
        UpdateVisible();
        IssueStarDraws();
    } else {
        _commandBuffer->DrawMesh(mesh_.get(), glm::mat4(1.0f), mat, 0);
        // The mesh path draws every star as a quad, with no cut by magnitude and no culling by
        // piece.
        drawnCount_ = quadCount_ = _actualStarCount;
    }
    _camera->AddCommandBuffer(engine::CameraEvent::AfterForwardAlpha, _commandBuffer.get());

    // The bodies and the ground go over the stars: each drawn once more after them.
    const auto& planets = SunSystemManager::Instance().planets;
    for (PlanetObject* po : planets) {
        if (!po || !po->gameObject) continue;
        auto* r = po->gameObject->GetComponentInChildren<engine::Renderer>(true);
        if (!r) continue;
        // The body is now drawn through its command buffer instead. RefreshBodyDraws tests whether
        // the object is active, not whether its renderer is enabled, so this does not hide it
        // there. The ground's renderer is left as it is.
        r->SetEnabled(false);
        AddBodyDraw(r);
    }
    // Both the callback and the renderer it returns are optional.
    if (groundRenderer)
        if (auto* g = groundRenderer()) AddBodyDraw(g);
    RefreshBodyDraws();
}

// Turns the camera's zoom into a smallest drawn size, then counts how many stars of each run reach
// it. Does nothing on the mesh path.
void C_StarPositionCalculator::UpdateVisible() {
    if (!procedural_ || !_commandBuffer || !_camera) return;
    const float limitSize = HdStarManager::SizeByMagnitude(
        HdStarManager::VisibleMagnitudeLimit(_camera->projectionMatrix()[1][1]));
    // The counts depend on nothing but this limit, so an unchanged zoom skips the search.
    if (limitSize == shownLimit_) return;
    shownLimit_ = limitSize;
    drawnCount_ = 0;
    for (Chunk& c : chunks_)
        for (int d = 0; d < 2; ++d) {
            const auto first = sortedSizes_.begin() + c.begin[d], last = sortedSizes_.begin() + c.end[d];
            // A binary search, valid because sizes fall within each run: 0.9, 0.7, 0.5, 0.3 with a
            // limit of 0.5 gives 3 shown.
            c.shown[d] = int(
                std::partition_point(first, last, [limitSize](float s) { return s >= limitSize; }) - first);
            drawnCount_ += c.shown[d];
        }
}

// Records one procedural draw for quads and one for points. The ranges come from callbacks that
// read the current shown counts, so a change of zoom does not require recording the draws again.
void C_StarPositionCalculator::IssueStarDraws() {
    auto& hd = HdStarManager::Instance();
    _commandBuffer->Clear();
    _commandBuffer->DrawProceduralRanges(
        glm::mat4(1.0f), hd.Material(), 0, engine::MeshTopology::Triangles,
        [this](const engine::DrawContext& ctx, std::vector<glm::ivec2>& out) {
            VisibleRanges(ctx, DrawRotation(HdStarManager::Instance().hd_material.get()), 0, out);
        });
    if (hd.hd_pointMaterial)
        _commandBuffer->DrawProceduralRanges(
            glm::mat4(1.0f), hd.hd_pointMaterial.get(), 0, engine::MeshTopology::Points,
            [this](const engine::DrawContext& ctx, std::vector<glm::ivec2>& out) {
                VisibleRanges(ctx, DrawRotation(HdStarManager::Instance().hd_pointMaterial.get()), 1, out);
            });
}

// Reads the positions back from the star buffer, in sorted draw order and not in table order. The
// list is empty on the mesh path, which has no such buffer, and the count limit leaves out the
// padding element of an empty set.
std::vector<glm::vec3> C_StarPositionCalculator::DrawPositions() const {
    std::vector<glm::vec3> out;
    if (!_starBuffer) return out;
    const auto floats = _starBuffer->GetData<float>();
    for (size_t i = 0; i + 2 < floats.size() && int(out.size()) < _actualStarCount; i += 3)
        out.emplace_back(floats[i], floats[i + 1], floats[i + 2]);
    return out;
}

void C_StarPositionCalculator::VisibleRanges(const engine::DrawContext& ctx, const glm::mat4& rotation,
                                             int draw, std::vector<glm::ivec2>& out) const {
    // Ranges are in vertices: six for a quad's two triangles, one for a point.
    const int perStar = draw == 0 ? 6 : 1;
    const auto add = [&](int first, int count) {
        if (count <= 0) return;
        // Joins a run that starts where the last one ended, which saves a draw range. For quads,
        // stars 0-1 followed by stars 2-4 become one range of 30 vertices. A piece cut short by
        // the magnitude limit leaves a gap and so starts a new range.
        if (!out.empty() && out.back().x + out.back().y == first * perStar)
            out.back().y += count * perStar;
        else
            out.emplace_back(first * perStar, count * perStar);
    };
    // The view's planes in the star-sphere frame, so that the pieces' bounds need no turning.
    const glm::mat4 m = ctx.projection * ctx.view * rotation;
    glm::vec4 planes[6];
    for (int i = 0; i < 3; ++i) {
        const glm::vec4 row(m[0][i], m[1][i], m[2][i], m[3][i]), w(m[0][3], m[1][3], m[2][3], m[3][3]);
        // A point is inside when each clip coordinate lies between -w and w, so w + row and w -
        // row are both positive there.
        planes[2 * i] = w + row;
        planes[2 * i + 1] = w - row;
    }
    for (auto& p : planes) {
        const float len = glm::length(glm::vec3(p));
        // Unit normals make the plane test a true distance that can be compared with r. A plane
        // without a direction becomes one that rejects nothing.
        p = len > 0.0f ? p / len : glm::vec4(0, 0, 0, 1);
    }
    // A sprite reaches up to its radius in pixels past its star (StarSprite.inc: at most 40 px at
    // a height of 1920, scaled with the height): that many pixels, as a distance at the star's depth.
    const float heightPx = std::max(ctx.screenParams.y, 1.0f), yy = ctx.projection[1][1];
    const float reachPx = 40.0f * std::max(heightPx / 1920.0f, 0.85f) + 2.0f;
    // This term carries depth into w; it is zero for an orthographic projection, where size on
    // screen does not change with depth.
    const bool perspective = ctx.projection[2][3] != 0.0f;
    // The eye is turned back into the star sphere's frame, where the pieces' centres are stored.
    const glm::vec3 eye = glm::vec3(glm::inverse(rotation) * glm::vec4(ctx.cameraPosition, 1.0f));
    // Without a usable vertical scale the margin cannot be computed, so every piece with shown
    // stars is drawn.
    const bool cull = yy > 0.0f && std::isfinite(yy);
    for (const Chunk& c : chunks_) {
        if (c.shown[draw] <= 0) continue;
        if (cull) {
            // Measured to the far side of the piece, where a pixel spans the most, so the margin
            // is not too small for any of its stars.
            const float depth = perspective ? glm::length(c.centre - eye) + c.radius : 1.0f;
            // The view is 2 * depth / yy high at this depth, shared among heightPx pixels. With a
            // height of 1920, yy = 2, depth 100 and a reach of 42 pixels, the margin is about
            // 2.19.
            const float r = c.radius + reachPx * 2.0f * depth / (heightPx * yy);
            bool outside = false;
            // A piece is dropped when its widened sphere lies wholly behind a single plane. Some
            // pieces near the view's corners pass without being visible, which costs a little
            // drawing but loses no star.
            for (const auto& p : planes) outside |= glm::dot(glm::vec3(p), c.centre) + p.w < -r;
            if (outside) continue;
        }
        add(c.begin[draw], c.shown[draw]);
    }
}

// Attaches an empty command buffer to the camera; RefreshBodyDraws fills it. _camera must already
// be set.
void C_StarPositionCalculator::AddBodyDraw(engine::Renderer* r) {
    auto* cmd = engine::NewObject<engine::CommandBuffer>();
    _camera->AddCommandBuffer(engine::CameraEvent::AfterForwardAlpha, cmd);
    bodyDraws_.push_back({r, cmd});
}

void C_StarPositionCalculator::RefreshBodyDraws() {
    // A command draws its renderer even on a hidden object: follow the bodies' visibility.
    for (auto& d : bodyDraws_) {
        if (!d.cmd) continue;
        // Cleared first, so a hidden object or a missing renderer leaves an empty buffer that
        // draws nothing.
        d.cmd->Clear();
        if (d.renderer && d.renderer->gameObject()->activeInHierarchy())
            d.cmd->DrawRenderer(d.renderer.get(), d.renderer->sharedMaterial());
    }
}

void C_StarPositionCalculator::SetDrawn(bool on) {
    if (!_camera || !_commandBuffer) return;
    // Removed in either case, so switching on twice does not attach the buffer twice. The body
    // draws are not touched.
    _camera->RemoveCommandBuffer(engine::CameraEvent::AfterForwardAlpha, _commandBuffer.get());
    if (on) _camera->AddCommandBuffer(engine::CameraEvent::AfterForwardAlpha, _commandBuffer.get());
}

void C_StarPositionCalculator::Teardown() {
    // The buffer is detached before it is destroyed, so the camera is not left holding it.
    if (_camera && _commandBuffer)
        _camera->RemoveCommandBuffer(engine::CameraEvent::AfterForwardAlpha, _commandBuffer.get());
    if (_commandBuffer) engine::DestroyImmediate(_commandBuffer.get());
    if (_starBuffer) _starBuffer->Release();
}
