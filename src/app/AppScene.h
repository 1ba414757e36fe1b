#pragma once

// The app on the player: its component types, the one scene (entry object, UI root, camera and
// sky roots) and the per-frame services (host bridge, web requests, UI events).
//
//   int main(int argc, char** argv) {
//       return engine::RunPlayer(argc, argv, AppScene::Hooks(), engine::testing::RunScriptFile);
//   }

#include <memory>

#include "engine/player/Player.h"

namespace engine {
class IHost;
}

class VorelEntry;

namespace AppScene {

// Hooks for RunPlayer (or the test harness). `host` replaces the desktop host (tests record).
engine::AppHooks Hooks(std::shared_ptr<engine::IHost> host = nullptr);

void RegisterTypes(engine::Player& player, std::shared_ptr<engine::IHost> host);
// Builds the scene; the entry object's creation step runs at its end.
VorelEntry* CreateScene(engine::Player& player);
void Shutdown();

}  // namespace AppScene
