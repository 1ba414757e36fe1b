#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Object.h"
#include "engine/render/Texture.h"

namespace engine {

class ComputeBuffer;

// One named shader input. Colours are vectors (r, g, b, a); ints are kept as ints so that
// integer uniforms and switches read exactly what was set.
using ShaderValue =
    std::variant<float, int, glm::vec4, glm::mat4, Ref<Texture>, std::shared_ptr<ComputeBuffer>,
                 std::vector<float>, std::vector<glm::vec4>, std::vector<glm::mat4>>;

// Named shader inputs: the storage of materials, property blocks and global properties.
// A name holds one value; setting it again (with any type) replaces it. Names are interned
// as small integer ids (PropertyToID), so that draws look values up without hashing text.
class ShaderProperties {
public:
    // The same id for the same name for the whole run.
    static int PropertyToID(std::string_view name);
    static const std::string& NameOfID(int id);

    void Set(int id, ShaderValue value);
    void Set(const std::string& name, ShaderValue value) { Set(PropertyToID(name), std::move(value)); }
    const ShaderValue* Find(int id) const {
        for (const auto& e : values_)
            if (e.id == id) return &e.value;
        return nullptr;
    }
    const ShaderValue* Find(const std::string& name) const { return Find(PropertyToID(name)); }
    bool Has(const std::string& name) const { return Find(name) != nullptr; }
    bool Remove(const std::string& name);
    void Clear() {
        values_.clear();
        ++version_;
    }
    bool empty() const { return values_.empty(); }
    // Every value held is one of `ids`.
    bool HoldsOnly(const std::vector<int>& ids) const {
        for (const auto& e : values_)
            if (std::find(ids.begin(), ids.end(), e.id) == ids.end()) return false;
        return true;
    }
    size_t size() const { return values_.size(); }
    // Changes whenever a value is set or removed: cheap "did anything change" test.
    unsigned long version() const { return version_; }

    // Typed reads with the engine's conversions (int↔float, float→vector x); default when absent.
    float GetFloat(const std::string& name, float fallback = 0.0f) const;
    int GetInt(const std::string& name, int fallback = 0) const;
    glm::vec4 GetVector(const std::string& name, glm::vec4 fallback = glm::vec4(0.0f)) const;
    glm::mat4 GetMatrix(const std::string& name, glm::mat4 fallback = glm::mat4(1.0f)) const;
    Texture* GetTexture(const std::string& name) const;  // null when absent or destroyed
    std::shared_ptr<ComputeBuffer> GetBuffer(const std::string& name) const;

private:
    struct Entry {
        int id;
        ShaderValue value;
    };
    std::vector<Entry> values_;
    unsigned long version_ = 0;
};

// The named-property setters shared by materials and property blocks.
template <class Derived>
class ShaderPropertySetters {
public:
    void SetFloat(const std::string& name, float v) { self().properties().Set(name, v); }
    void SetInt(const std::string& name, int v) { self().properties().Set(name, v); }
    void SetVector(const std::string& name, glm::vec4 v) { self().properties().Set(name, v); }
    void SetColor(const std::string& name, glm::vec4 c) { self().properties().Set(name, c); }
    void SetMatrix(const std::string& name, const glm::mat4& m) { self().properties().Set(name, m); }
    void SetTexture(const std::string& name, Texture* t) { self().properties().Set(name, Ref<Texture>(t)); }
    void SetBuffer(const std::string& name, std::shared_ptr<ComputeBuffer> b) {
        self().properties().Set(name, std::move(b));
    }
    void SetFloatArray(const std::string& name, std::vector<float> v) {
        self().properties().Set(name, std::move(v));
    }
    void SetVectorArray(const std::string& name, std::vector<glm::vec4> v) {
        self().properties().Set(name, std::move(v));
    }
    void SetMatrixArray(const std::string& name, std::vector<glm::mat4> v) {
        self().properties().Set(name, std::move(v));
    }
    float GetFloat(const std::string& name) const { return self().properties().GetFloat(name); }
    int GetInt(const std::string& name) const { return self().properties().GetInt(name); }
    glm::vec4 GetVector(const std::string& name) const { return self().properties().GetVector(name); }
    glm::vec4 GetColor(const std::string& name) const { return self().properties().GetVector(name); }
    glm::mat4 GetMatrix(const std::string& name) const { return self().properties().GetMatrix(name); }
    Texture* GetTexture(const std::string& name) const { return self().properties().GetTexture(name); }
    std::shared_ptr<ComputeBuffer> GetBuffer(const std::string& name) const {
        return self().properties().GetBuffer(name);
    }

private:
    Derived& self() { return static_cast<Derived&>(*this); }
    const Derived& self() const { return static_cast<const Derived&>(*this); }
};

}  // namespace engine
