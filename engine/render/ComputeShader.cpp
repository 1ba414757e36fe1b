/*
 * Holds GPU data buffers and compiles and runs compute kernels over them. FromSource splits a text
 * into kernels without touching GL; a kernel's program is built at the first Dispatch or
 * group-size query and then kept for the life of the GL context. Uniform values live in one
 * property set shared by the shader's kernels, while buffers are set per kernel. Dispatch brings
 * these together: it builds if needed, applies uniforms, binds storage blocks, runs and issues a
 * memory barrier.
 */
#include "engine/render/ComputeShader.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <unordered_map>

#include "engine/render/GraphicsDevice.h"
#include "engine/render/Shader.h"
#include "engine/render/detail/GlProgram.h"

namespace engine {

// One entry point with its own linked program. The generation records which graphics device the
// program id belongs to, since ids mean nothing in a later context. The group size is filled only
// after a successful link.
struct ComputeShader::Kernel {
    std::string name;
    detail::LinkedProgram linked;
    unsigned generation = 0;
    bool failed = false;
    GLint groupSize[3] = {0, 0, 0};
    std::unordered_map<std::string, std::shared_ptr<ComputeBuffer>> buffers;
};

namespace {
bool GpuBuffers() {
    return GraphicsDevice::Current() && GraphicsDevice::Caps().supportsComputeShaders;
}
}  // namespace

// Negative counts and strides become 0, so sizeBytes() cannot wrap. The choice between GPU and CPU
// storage is made once, here; the other methods tell the two apart by whether ssbo_ is nonzero.
ComputeBuffer::ComputeBuffer(int count, int stride)
    : count_(std::max(count, 0)), stride_(std::max(stride, 0)) {
    if (GpuBuffers()) {
        glGenBuffers(1, &ssbo_);
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, ssbo_);
        // A zero-sized store is refused by some drivers; keep at least one element's room.
        glBufferData(GL_SHADER_STORAGE_BUFFER, static_cast<GLsizeiptr>(std::max<size_t>(sizeBytes(), 16)),
                     nullptr, GL_DYNAMIC_DRAW);
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    } else {
        cpu_.assign(sizeBytes(), 0);
    }
}

ComputeBuffer::~ComputeBuffer() {
    Release();
}

// May be called early and again by the destructor; the flag makes the second call do nothing.
// count() and sizeBytes() keep their old values afterwards, so users have to check released().
void ComputeBuffer::Release() {
    if (released_) return;
    released_ = true;
    // Without a current device there is no context to make the GL call in.
    if (ssbo_ && GraphicsDevice::Current()) glDeleteBuffers(1, &ssbo_);
    ssbo_ = 0;
    cpu_.clear();
    cpu_.shrink_to_fit();
}

void ComputeBuffer::SetBytes(std::span<const std::uint8_t> bytes, int elementOffset) {
    if (released_ || elementOffset < 0) return;
    const size_t offset = static_cast<size_t>(elementOffset) * stride_;
    if (offset >= sizeBytes()) return;
    // The copy is cut to what fits after the offset. With 10 elements of 16 bytes (160 in all),
    // elementOffset 8 starts at byte 128, so 64 given bytes are cut to 32.
    const size_t n = std::min(bytes.size(), sizeBytes() - offset);
    if (ssbo_) {
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, ssbo_);
        glBufferSubData(GL_SHADER_STORAGE_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(n),
                        bytes.data());
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    } else {
        std::copy_n(bytes.data(), n, cpu_.data() + offset);
    }
}

// Returns sizeBytes() bytes, not the padded 16-byte minimum of the GPU store, so a buffer of zero
// elements gives an empty vector. A released buffer does too.
std::vector<std::uint8_t> ComputeBuffer::GetBytes() const {
    if (released_) return {};
    if (!ssbo_) return cpu_;
    std::vector<std::uint8_t> out(sizeBytes());
    if (out.empty()) return out;
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, ssbo_);
    glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(out.size()), out.data());
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    return out;
}

ComputeShader* ComputeShader::FromSource(const std::string& name, const std::string& source) {
    ComputeShader* cs = NewObject<ComputeShader>();
    cs->name_ = name;
    cs->Object::name = name;
    std::istringstream in(source);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string a, b, kernel;
        words >> a >> b >> kernel;
        if (a == "#pragma" && b == "kernel" && !kernel.empty()) {
            auto k = std::make_unique<Kernel>();
            k->name = kernel;
            cs->kernels_.push_back(std::move(k));
            // Only the text goes; the newline is still added below, so the lines that follow keep
            // their numbers in compile errors.
            line.clear();  // not GLSL
        }
        cs->source_ += line + "\n";
    }
    if (cs->kernels_.empty()) {
        auto k = std::make_unique<Kernel>();
        k->name = "main";
        cs->kernels_.push_back(std::move(k));
    }
    return cs;
}

// Hits return the cached object without reading the text again. Misses are not cached as results:
// each call asks the provider anew, and the set only keeps the error to one line per name.
ComputeShader* ComputeShader::Find(const std::string& name) {
    static std::unordered_map<std::string, Ref<ComputeShader>> cache;
    static std::set<std::string> missing;
    if (auto it = cache.find(name); it != cache.end() && it->second) return it->second.get();
    // Compute texts come through the same provider as draw shaders.
    std::optional<std::string> text = detail::ReadShaderSource("Shaders/" + name + ".comp");
    if (!text) {
        if (missing.insert(name).second) Log::Error("Compute shader not found: Shaders/{}.comp", name);
        return nullptr;
    }
    ComputeShader* cs = FromSource(name, *text);
    cache[name] = Ref<ComputeShader>(cs);
    return cs;
}

ComputeShader::~ComputeShader() {
    if (!GraphicsDevice::Current()) return;
    // An id from an earlier generation died with its context, and the same number may now name a
    // program of the current one, so it must not be deleted.
    for (auto& k : kernels_)
        if (k->linked.id && k->generation == GraphicsDevice::Generation()) glDeleteProgram(k->linked.id);
}

int ComputeShader::FindKernel(const std::string& kernel) const {
    for (size_t i = 0; i < kernels_.size(); ++i)
        if (kernels_[i]->name == kernel) return static_cast<int>(i);
    Log::Error("compute shader {}: no kernel {}", name_, kernel);
    return -1;
}

bool ComputeShader::HasKernel(const std::string& kernel) const {
    return std::any_of(kernels_.begin(), kernels_.end(), [&](const auto& k) { return k->name == kernel; });
}

// Builds the program on first use and returns at once when it is already there. A failed build is
// remembered, so repeated dispatches neither compile again nor repeat the log.
bool ComputeShader::CompileKernel(Kernel& k) {
    if (!GraphicsDevice::Current() || !GraphicsDevice::Caps().supportsComputeShaders) return false;
    // The device was replaced since the link: forget the stale id and build again in the new
    // context.
    if (k.linked.id && k.generation != GraphicsDevice::Generation()) {
        k.linked = {};
        k.failed = false;
    }
    if (k.linked.id) return true;
    if (k.failed) return false;
    std::string defines;
    std::string body = source_;
    // For a kernel named Sort this defines KERNEL_Sort as 1 and appends a main() that calls
    // Sort(). A kernel named "main" uses the text's own main(), as a second one would not compile.
    if (k.name != "main") {
        defines = "#define KERNEL_" + k.name + " 1\n";
        body += "\nvoid main() { " + k.name + "(); }\n";
    }
    std::string log;
    GLuint cs = detail::CompileStage(GL_COMPUTE_SHADER, detail::WithPreamble(body, 430, defines), log);
    if (cs) k.linked = detail::LinkProgram({cs}, log);
    if (!k.linked.id) {
        Log::Error("compute shader {} kernel {} does not build:\n{}", name_, k.name, log);
        k.failed = true;
        return false;
    }
    k.generation = GraphicsDevice::Generation();
    glGetProgramiv(k.linked.id, GL_COMPUTE_WORK_GROUP_SIZE, k.groupSize);
    return true;
}

// May compile the kernel, as the sizes are known only from a linked program. The outputs are
// zeroed first so that each early return reports (0,0,0).
void ComputeShader::GetKernelThreadGroupSizes(int kernel, unsigned& x, unsigned& y, unsigned& z) {
    x = y = z = 0;
    if (kernel < 0 || kernel >= static_cast<int>(kernels_.size())) return;
    Kernel& k = *kernels_[kernel];
    if (!CompileKernel(k)) return;
    x = static_cast<unsigned>(k.groupSize[0]);
    y = static_cast<unsigned>(k.groupSize[1]);
    z = static_cast<unsigned>(k.groupSize[2]);
}

// The entry shares ownership, so the buffer object lives as long as it is set here. The name is
// not checked; Dispatch looks up only the blocks the program has.
void ComputeShader::SetBuffer(int kernel, const std::string& name, std::shared_ptr<ComputeBuffer> buffer) {
    if (kernel < 0 || kernel >= static_cast<int>(kernels_.size())) return;
    kernels_[kernel]->buffers[name] = std::move(buffer);
}

bool ComputeShader::Dispatch(int kernel, int gx, int gy, int gz) {
    if (kernel < 0 || kernel >= static_cast<int>(kernels_.size())) return false;
    if (!GraphicsDevice::Caps().supportsComputeShaders) {
        Log::Error("compute shader {}: compute shaders are not available on this driver", name_);
        return false;
    }
    Kernel& k = *kernels_[kernel];
    if (!CompileKernel(k)) return false;
    glUseProgram(k.linked.id);
    // A value set on the shader wins over the default declared for the uniform; with neither, the
    // program keeps what it last held.
    for (const auto& u : k.linked.uniforms) {
        if (const ShaderValue* v = props_.Find(u.id))
            detail::SetUniform(u, *v);
        else if (u.defaultValue)
            detail::SetUniform(u, *u.defaultValue);
    }
    for (const auto& b : k.linked.blocks) {
        auto it = k.buffers.find(b.name);
        // A missing, null or released buffer stops the run before anything is dispatched.
        if (it == k.buffers.end() || !it->second || it->second->released()) {
            Log::Error("compute shader {} kernel {}: buffer {} not set", name_, k.name, b.name);
            return false;
        }
        detail::BindStorageBlock(b, ShaderValue(it->second));
    }
    // Negative counts are clamped because the cast would turn -1 into 4294967295 groups. A zero
    // count runs no groups and still returns true.
    glDispatchCompute(static_cast<GLuint>(std::max(gx, 0)), static_cast<GLuint>(std::max(gy, 0)),
                      static_cast<GLuint>(std::max(gz, 0)));
    // The three bits cover later shader storage access, buffer uploads and read-backs, and use as
    // vertex attributes. Index or indirect-draw reads of the results are not covered.
    glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT | GL_BUFFER_UPDATE_BARRIER_BIT |
                    GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT);
    return true;
}

}  // namespace engine
