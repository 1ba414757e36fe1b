#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/ShaderProperties.h"

namespace engine {

// A structured buffer of `count` elements of `stride` bytes: a shader storage buffer where the
// driver has them (GraphicsDevice::Caps().supportsComputeShaders), else CPU memory only, so a
// CPU path can use the same object. Element layout follows GLSL std430: a `vec3[]` member has a
// 16-byte stride, so 12-byte elements must be read as `float[]` (three floats per element).
class ComputeBuffer {
public:
    ComputeBuffer(int count, int stride);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    int count() const { return count_; }
    int stride() const { return stride_; }
    size_t sizeBytes() const { return static_cast<size_t>(count_) * stride_; }

    // Copies bytes in at an element offset; extra bytes beyond the buffer are ignored.
    void SetBytes(std::span<const std::uint8_t> bytes, int elementOffset = 0);
    template <class T>
    void SetData(std::span<const T> data, int elementOffset = 0) {
        SetBytes({reinterpret_cast<const std::uint8_t*>(data.data()), data.size_bytes()}, elementOffset);
    }
    template <class T>
    void SetData(const std::vector<T>& data, int elementOffset = 0) {
        SetData(std::span<const T>(data), elementOffset);
    }
    // Reads the whole buffer back (waits for the GPU).
    std::vector<std::uint8_t> GetBytes() const;
    template <class T>
    std::vector<T> GetData() const {
        auto bytes = GetBytes();
        std::vector<T> out(bytes.size() / sizeof(T));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
        return out;
    }
    void Release();
    bool released() const { return released_; }
    unsigned NativeBuffer() const { return ssbo_; }

private:
    int count_ = 0;
    int stride_ = 0;
    unsigned ssbo_ = 0;
    bool released_ = false;
    std::vector<std::uint8_t> cpu_;  // used when there is no GPU buffer
};

// A GLSL compute program from a resource text "Shaders/<name>.comp". Kernels are declared by
// "#pragma kernel <Name>" lines; each is compiled on its own with KERNEL_<Name> defined and a
// main() that calls <Name>(). Without a pragma the text's own main() is kernel 0 "main".
// Storage blocks are bound by block name: SetBuffer(kernel, "StarData", buffer) fills
// `layout(std430) buffer StarData { ... };`.
class ComputeShader : public Object {
public:
    // A new compute shader asset from the text.
    static ComputeShader* FromSource(const std::string& name, const std::string& source);
    static ComputeShader* Find(const std::string& name);  // cached by name; null when missing
    ComputeShader() = default;
    ~ComputeShader() override;

    const std::string& name() const { return name_; }
    // Index of the kernel, or -1 (and a log line) when it does not exist.
    int FindKernel(const std::string& kernel) const;
    bool HasKernel(const std::string& kernel) const;
    // The work-group size declared by the kernel; (0,0,0) when it cannot compile.
    void GetKernelThreadGroupSizes(int kernel, unsigned& x, unsigned& y, unsigned& z);

    void SetFloat(const std::string& name, float v) { props_.Set(name, v); }
    void SetInt(const std::string& name, int v) { props_.Set(name, v); }
    void SetBool(const std::string& name, bool v) { props_.Set(name, v ? 1 : 0); }
    void SetVector(const std::string& name, glm::vec4 v) { props_.Set(name, v); }
    void SetMatrix(const std::string& name, const glm::mat4& m) { props_.Set(name, m); }
    void SetFloats(const std::string& name, std::vector<float> v) { props_.Set(name, std::move(v)); }
    void SetBuffer(int kernel, const std::string& name, std::shared_ptr<ComputeBuffer> buffer);
    // Runs the kernel over groupsX × groupsY × groupsZ work groups and waits for its writes to
    // be visible to later draws and read-backs. False when compute shaders are unavailable or
    // the kernel cannot run (logged).
    bool Dispatch(int kernel, int groupsX, int groupsY, int groupsZ);

    struct Kernel;

private:
    bool CompileKernel(Kernel& k);
    std::string name_;
    std::string source_;
    std::vector<std::unique_ptr<Kernel>> kernels_;
    ShaderProperties props_;
};

}  // namespace engine
