/*
 * Starts the engine's player with the app's hooks and script runner.
 */
#include "app/AppScene.h"
#include "engine/player/Player.h"
#include "engine/testing/Script.h"

int main(int argc, char** argv) {
    return engine::RunPlayer(argc, argv, AppScene::Hooks(), engine::testing::RunScriptFile);
}
