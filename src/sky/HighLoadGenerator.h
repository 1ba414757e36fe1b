#pragma once
// Development and load-test components. Nothing in the app creates or calls them; they act
// only when placed in a scene by hand (their type names are registered for templates).

#include <cstddef>
#include <vector>

#include "app/base/Singleton.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

// Load on the renderer and the memory: cubes at random points in a sphere of radius 10 at
// start, then a block of memory every interval. The blocks stop at maxMemoryBlocks (64 MiB
// with the defaults) so that a generator left in a scene cannot exhaust the machine; the
// count is logged once when the cap is reached.
class HighLoadGenerator : public engine::Behaviour<HighLoadGenerator> {
public:
    int cpuLoadIterations = 10000;  // not used
    int gpuObjectCount = 10000;
    std::size_t memoryAllocationSize = 1048576;  // bytes per block
    float memoryAllocationInterval = 0.1f;       // seconds
    std::size_t maxMemoryBlocks = 64;
    std::vector<engine::Ref<engine::GameObject>> gpuObjects;
    std::vector<std::vector<unsigned char>> memoryBlocks;
    float memoryAllocationTimer = 0;
    engine::Ref<engine::GameObject> gpuObjectsRoot;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void GenerateCpuLoad() {}

private:
    bool capLogged_ = false;
};

// Turns its object to look at the world origin every frame.
class Test_LookAtZero : public engine::Behaviour<Test_LookAtZero> {
public:
    void Update() override;
};

class Test_tmp : public Singleton<Test_tmp> {
public:
    void Generate3Point() {}

private:
    friend class Singleton<Test_tmp>;
    Test_tmp() = default;
};

class NebulaParse {};
