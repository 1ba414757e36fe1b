/*
 * Keeps shader property values by integer id and converts between types when they are read. Names
 * are interned once in a table shared by the whole process, so sheets compare ints instead of
 * strings. Setters and Remove raise version_ when they change a sheet; getters return a fallback
 * or null when the name is unset or its type does not fit.
 */
#include "engine/render/ShaderProperties.h"

#include <unordered_map>

namespace engine {
namespace {
// An id is the index of its name in names, and ids maps back; both must grow together.
struct Names {
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};
Names& Interned() {
    static Names n;
    return n;
}
}  // namespace

// The first name gets 0, the next 1. Entries are never removed, so an id stays valid for the life
// of the process.
int ShaderProperties::PropertyToID(std::string_view name) {
    Names& n = Interned();
    auto it = n.ids.find(std::string(name));
    if (it != n.ids.end()) return it->second;
    const int id = static_cast<int>(n.names.size());
    n.names.emplace_back(name);
    n.ids.emplace(n.names.back(), id);
    return id;
}

// The reference may dangle once a new name is interned, as the vector can reallocate. Unknown ids
// give an empty string.
const std::string& ShaderProperties::NameOfID(int id) {
    static const std::string none;
    const Names& n = Interned();
    return id >= 0 && id < static_cast<int>(n.names.size()) ? n.names[static_cast<size_t>(id)] : none;
}

// Replaces in place, so an id occurs at most once. The version rises even when the value is equal.
void ShaderProperties::Set(int id, ShaderValue value) {
    ++version_;
    for (auto& e : values_)
        if (e.id == id) {
            e.value = std::move(value);
            return;
        }
    values_.push_back({id, std::move(value)});
}

bool ShaderProperties::Remove(const std::string& name) {
    const int id = PropertyToID(name);
    for (size_t i = 0; i < values_.size(); ++i)
        if (values_[i].id == id) {
            values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(i));
            ++version_;
            return true;
        }
    return false;
}

// An int 3 reads as 3.0, a vec4 as its x.
float ShaderProperties::GetFloat(const std::string& name, float fallback) const {
    const ShaderValue* v = Find(name);
    if (!v) return fallback;
    if (auto f = std::get_if<float>(v)) return *f;
    if (auto i = std::get_if<int>(v)) return static_cast<float>(*i);
    if (auto vec = std::get_if<glm::vec4>(v)) return vec->x;
    return fallback;
}

int ShaderProperties::GetInt(const std::string& name, int fallback) const {
    const ShaderValue* v = Find(name);
    if (!v) return fallback;
    if (auto i = std::get_if<int>(v)) return *i;
    // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (auto f = std::get_if<float>(v)) return static_cast<int>(*f);
    return fallback;
}

glm::vec4 ShaderProperties::GetVector(const std::string& name, glm::vec4 fallback) const {
    const ShaderValue* v = Find(name);
    if (!v) return fallback;
    if (auto vec = std::get_if<glm::vec4>(v)) return *vec;
    // A scalar goes into x, where GetFloat would read it: 0.5 gives (0.5, 0, 0, 0).
    if (auto f = std::get_if<float>(v)) return glm::vec4(*f, 0, 0, 0);
    if (auto i = std::get_if<int>(v)) return glm::vec4(static_cast<float>(*i), 0, 0, 0);
    return fallback;
}

glm::mat4 ShaderProperties::GetMatrix(const std::string& name, glm::mat4 fallback) const {
    const ShaderValue* v = Find(name);
    if (!v) return fallback;
    if (auto m = std::get_if<glm::mat4>(v)) return *m;
    return fallback;
}

// The pointer is borrowed from the sheet's Ref, whereas GetBuffer returns shared ownership.
Texture* ShaderProperties::GetTexture(const std::string& name) const {
    const ShaderValue* v = Find(name);
    if (!v) return nullptr;
    if (auto t = std::get_if<Ref<Texture>>(v)) return t->get();
    return nullptr;
}

std::shared_ptr<ComputeBuffer> ShaderProperties::GetBuffer(const std::string& name) const {
    const ShaderValue* v = Find(name);
    if (!v) return nullptr;
    if (auto b = std::get_if<std::shared_ptr<ComputeBuffer>>(v)) return *b;
    return nullptr;
}

}  // namespace engine
