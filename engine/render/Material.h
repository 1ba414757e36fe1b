#pragma once
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderProperties.h"

namespace engine {

// A shader with named property values and a render queue. An asset: NewObject<Material>(shader),
// held as Ref<Material>. Property names are the shader's uniform names ("_Color", "_MainTex",
// "_Alpha", ...) and storage block names for buffers. The copy constructor makes an independent
// instance (what Renderer::material() hands out).
class Material : public Object, public ShaderPropertySetters<Material> {
public:
    explicit Material(Shader* shader = nullptr);
    Material(const Material& other);

    Shader* shader() const { return shader_.get(); }
    // Takes the new shader's render queue and render state.
    void SetShader(Shader* shader);

    // Drawn in ascending queue order; starts as the shader's queue ("#pragma queue").
    int renderQueue = kRenderQueueGeometry;
    // Per-pass states come from the shader; these override every pass when set.
    std::optional<BlendFactor> srcBlend, dstBlend;
    std::optional<bool> zWrite;
    std::optional<CompareFunction> zTest;
    std::optional<CullMode> cull;
    void SetBlend(BlendFactor src, BlendFactor dst) {
        srcBlend = src;
        dstBlend = dst;
    }
    // The state pass `index` draws with (shader's state with this material's overrides).
    RenderState StateOfPass(int index) const;
    int passCount() const { return shader_ ? shader_->passCount() : 0; }

    // True when the shader declares the property (uniform or storage block) or it has a value.
    bool HasProperty(const std::string& name) const;

    // "_MainTex" and "_Color", as the usual engine names them.
    Texture* mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(Texture* t) { SetTexture("_MainTex", t); }
    glm::vec4 color() const { return properties_.GetVector("_Color", glm::vec4(1.0f)); }
    void SetColor(glm::vec4 c) { SetVector("_Color", c); }
    using ShaderPropertySetters<Material>::SetColor;

    // Copies all property values (and the queue) from another material.
    void CopyPropertiesFrom(const Material& other);

    ShaderProperties& properties() { return properties_; }
    const ShaderProperties& properties() const { return properties_; }

private:
    Ref<Shader> shader_;
    ShaderProperties properties_;
};

// Per-renderer property values that override the shared material's without copying it.
class MaterialPropertyBlock : public ShaderPropertySetters<MaterialPropertyBlock> {
public:
    bool isEmpty() const { return properties_.empty(); }
    void Clear() { properties_.Clear(); }
    ShaderProperties& properties() { return properties_; }
    const ShaderProperties& properties() const { return properties_; }

private:
    ShaderProperties properties_;
};

}  // namespace engine
