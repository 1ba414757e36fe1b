#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/ShaderProperties.h"

namespace engine {

enum class BlendFactor {
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstColor,
    OneMinusDstColor,
    DstAlpha,
    OneMinusDstAlpha
};
enum class CompareFunction { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class CullMode { Off, Front, Back };

// Fixed-function state of one pass. Blending is off when src = One and dst = Zero.
struct RenderState {
    BlendFactor srcBlend = BlendFactor::One;
    BlendFactor dstBlend = BlendFactor::Zero;
    bool zWrite = true;
    CompareFunction zTest = CompareFunction::LessEqual;
    CullMode cull = CullMode::Back;
    bool blending() const { return !(srcBlend == BlendFactor::One && dstBlend == BlendFactor::Zero); }
};

// A GLSL program built from one resource text (see Shaders/engine/README.md for the format):
//   #pragma queue <name>[+n|-n] | <number>   (names: RenderQueue.h)
//   #pragma blend off | alpha | additive | premultiplied | <src> <dst>
//   #pragma zwrite on|off   #pragma ztest less|lequal|always|...   #pragma cull back|front|off
//   #pragma pass [name]     starts a further pass (text before the first pass is shared)
//   #pragma version 430     when the program reads shader storage buffers
//   #pragma instanced _A _B  the shader can also draw many renderers of one material and mesh
//                           at once: a variant compiled with ENGINE_INSTANCED (GL 4.3) reads each
//                           renderer's object-to-world matrix and the listed properties (float or
//                           vec4, from its property block) from engine_Instances: per instance
//                           4 + n vec4, the matrix's columns first, then the properties in order
//                           (a float in x). gl_InstanceID picks the renderer.
// Stage code sits in #ifdef VERTEX / #ifdef FRAGMENT blocks. Vertex inputs are a_position
// (vec3), a_normal (vec3), a_uv (vec2), a_color (vec4). The engine sets, when declared:
//   mat4 engine_ObjectToWorld, engine_WorldToObject, engine_MatrixV, engine_MatrixP,
//   engine_MatrixVP, engine_MatrixMVP; vec3 engine_CameraPosition;
//   vec4 engine_ScreenParams (target width, height, 1/width, 1/height); float engine_Time (s).
// Every other uniform is looked up by name: renderer's property block, then the material,
// then the global properties. Samplers without a texture read opaque white.
class Shader : public Object {
public:
    struct Pass {
        std::string name;
        RenderState state;
        std::string vertexSource;
        std::string fragmentSource;
    };

    // A new shader asset from the text; compilation happens on first use (a graphics device
    // must exist then).
    static Shader* FromSource(const std::string& name, const std::string& source);
    // Loads "Shaders/<name>.glsl" through the source provider; cached by name. Null (and one
    // log line per name) when the text is missing.
    static Shader* Find(const std::string& name);
    // Where Find reads its texts (resource path → text); the player points it at the resources.
    using SourceProvider = std::function<std::optional<std::string>(const std::string& resourcePath)>;
    static void SetSourceProvider(SourceProvider provider);
    static void ClearCache();

    // Global properties, read by every shader after block and material.
    static ShaderProperties& Globals();
    static void SetGlobalFloat(const std::string& name, float v) { Globals().Set(name, v); }
    static void SetGlobalInt(const std::string& name, int v) { Globals().Set(name, v); }
    static void SetGlobalVector(const std::string& name, glm::vec4 v) { Globals().Set(name, v); }
    static void SetGlobalColor(const std::string& name, glm::vec4 v) { Globals().Set(name, v); }
    static void SetGlobalMatrix(const std::string& name, const glm::mat4& m) { Globals().Set(name, m); }
    static void SetGlobalTexture(const std::string& name, Texture* t) {
        Globals().Set(name, Ref<Texture>(t));
    }

    Shader() = default;
    ~Shader() override;
    const std::string& name() const { return name_; }
    int renderQueue() const { return renderQueue_; }
    int passCount() const { return static_cast<int>(passes_.size()); }
    const Pass& pass(int i) const { return passes_[i]; }
    // Compiles all passes now; false when any pass fails (logged once).
    bool Compile();
    bool isSupported();
    // Whether the linked program of pass 0 declares this uniform / storage block.
    bool HasProperty(const std::string& name);

    // Binds pass `index`, sets its uniforms from the sheets (any may be null) and applies `state`.
    // False when the pass cannot draw, or a texture it samples is still loading (Texture::ReadyToDraw).
    struct BuiltIns;
    bool Bind(int index, const BuiltIns& builtIns, const ShaderProperties* block,
              const ShaderProperties* material, const RenderState& state, bool instanced = false);
    // Property ids of "#pragma instanced", in order; empty when the shader has none.
    const std::vector<int>& instancedProperties() const { return instancedIds_; }
    // The instanced variant exists and compiles on this device.
    bool SupportsInstancing();

    struct BuiltIns {
        glm::mat4 objectToWorld{1.0f};
        glm::mat4 view{1.0f};
        glm::mat4 projection{1.0f};
        glm::vec3 cameraPosition{0.0f};
        glm::vec4 screenParams{1.0f};
        float time = 0.0f;
    };

    struct Program;  // compiled pass (implementation detail)

private:
    std::string name_;
    int renderQueue_ = kRenderQueueGeometry;
    int version_ = 330;
    std::vector<Pass> passes_;
    std::vector<std::unique_ptr<Program>> programs_;
    bool compiled_ = false;
    bool failed_ = false;
    std::vector<int> instancedIds_;
    std::vector<std::pair<std::string, std::string>> instancedSources_;  // per pass: vertex, fragment
    std::vector<std::unique_ptr<Program>> instancedPrograms_;
    unsigned instancedGeneration_ = 0;
    bool instancedCompiled_ = false;
    bool instancedFailed_ = false;
    std::unique_ptr<Program> BuildProgram(const std::string& vertex, const std::string& fragment,
                                          const std::string& passName);
};

// Names as the shader directives and material JSON write them, case ignored: blend factors
// "SrcAlpha" ..., compare functions "less" "lequal" "equal" "greater" "gequal" "notequal"
// "always" "never", cull modes "back" "front" "off".
std::optional<BlendFactor> ParseBlendFactor(const std::string& word);
std::optional<CompareFunction> ParseCompareFunction(const std::string& word);
std::optional<CullMode> ParseCullMode(const std::string& word);
// "off" | "alpha" | "additive" | "premultiplied" into the state's factors; false when unknown.
bool ApplyBlendName(const std::string& name, RenderState& state);

// Applies blend/depth/cull state to GL (also used by code that draws without a shader pass).
void ApplyRenderState(const RenderState& state);

}  // namespace engine
