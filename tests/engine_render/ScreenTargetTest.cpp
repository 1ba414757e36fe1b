// Where the frame is drawn: an offscreen screen target that can be read after it was shown, or
// straight into the window's framebuffer when nothing reads the frame back.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/render/Gl.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Texture.h"

namespace {

engine::Image Cleared(unsigned framebuffer, float r, float g, float b, engine::GraphicsDevice& device) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, 64, 32);
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return framebuffer == device.screenFramebuffer()
               ? device.ReadScreenPixels()
               : engine::ReadFramebufferPixels(framebuffer, 0, 0, 64, 32);
}

TEST(ScreenTarget, DrawsIntoTheWindowWhenNothingReadsTheFrameAfterItIsShown) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "readable screen" : "window framebuffer");
        engine::GraphicsDeviceOptions o;
        o.width = 64;
        o.height = 32;
        o.visible = false;
        o.readableScreen = readable;
        auto device = engine::GraphicsDevice::Create(o);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->readableScreen(), readable);
        EXPECT_EQ(device->screenFramebuffer() == 0, !readable);
        // The frame reads back before it is shown either way.
        const engine::Image frame = Cleared(device->screenFramebuffer(), 1, 0, 0, *device);
        ASSERT_EQ(frame.width, 64);
        EXPECT_EQ(frame.Pixel(10, 10)[0], 255);
        EXPECT_EQ(frame.Pixel(10, 10)[1], 0);
        // Render targets are their own framebuffers.
        engine::RenderTexture target(8, 8);
        ASSERT_TRUE(target.Create());
        glBindFramebuffer(GL_FRAMEBUFFER, target.Framebuffer());
        glViewport(0, 0, 8, 8);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(target.ReadPixels().Pixel(3, 3)[1], 255);
        target.Release();
        device->Present();
    }
}

}  // namespace
