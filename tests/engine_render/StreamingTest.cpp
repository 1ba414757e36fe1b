// Pictures read from files: sized reads, uploads that keep no CPU copy, and pictures streamed
// on worker threads when first drawn, released again under the memory budget.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RenderTestScene.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureStreamer.h"

namespace {

using rt::Px;
using rt::RenderTest;

engine::Image Solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    engine::Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = r;
        img.rgba[i + 1] = g;
        img.rgba[i + 2] = b;
        img.rgba[i + 3] = 255;
    }
    return img;
}

TEST(PictureFiles, SizedReadAndDecodeKeepRowsBottomFirst) {
    engine::testing::TempDir dir("orvanta-pixels");
    engine::Image img = Solid(3, 2, 0, 0, 0);
    img.Pixel(0, 0)[0] = 200;  // bottom-left
    img.Pixel(2, 1)[1] = 100;  // top-right
    ASSERT_TRUE(engine::WritePngFile(img, dir / "a.png"));
    const auto bytes = engine::ReadFileBytes(dir / "a.png");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), std::filesystem::file_size(dir / "a.png"));
    const auto pixels = engine::DecodePixels(*bytes);
    ASSERT_TRUE(pixels);
    ASSERT_EQ(pixels->width, 3);
    ASSERT_EQ(pixels->height, 2);
    EXPECT_EQ(pixels->data[0], 200);
    EXPECT_EQ(pixels->data[(1 * 3 + 2) * 4 + 1], 100);
    EXPECT_FALSE(engine::ReadFileBytes(dir / "missing.png"));
    std::ofstream(dir / "empty.png");
    const auto empty = engine::ReadFileBytes(dir / "empty.png");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    EXPECT_FALSE(engine::DecodePixels(*empty));
}

class Streaming : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        auto folders = engine::Resources::folders();
        folders.push_back(dir.path());
        engine::Resources::SetFolders(folders);
        std::filesystem::create_directories(std::filesystem::path(dir.path()) / "Pics");
    }
    void TearDown() override {
        engine::TextureStreamer::SetBudgetBytes(engine::TextureStreamer::kDefaultBudgetBytes);
        RenderTest::TearDown();
    }
    engine::MeshRenderer* PictureQuad(glm::vec3 pos, engine::Texture* tex) {
        auto* m = MakeMaterial("engine/Unlit", {1, 1, 1, 1});
        m->SetTexture("_MainTex", tex);
        return Quad(pos, 2.0f, m);
    }
    engine::testing::TempDir dir{"orvanta-streaming"};
};

TEST_F(Streaming, FilePictureUploadsWithoutKeepingACopy) {
    ASSERT_TRUE(engine::WritePngFile(Solid(4, 4, 10, 200, 30), dir / "Pics/green.png"));
    auto* tex = engine::Texture2D::FromFile(dir / "Pics/green.png");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width(), 4);
    EXPECT_EQ(tex->cpuBytes(), 4u * 4 * 4);  // decoded, waiting for the upload
    PictureQuad({0, 0, 5}, tex);
    app->Step();
    EXPECT_EQ(At({0, 0, 5}), Px(10, 200, 30));
    EXPECT_EQ(tex->cpuBytes(), 0u);
    // Reading pixels decodes the file again.
    EXPECT_NEAR(tex->GetPixel(1, 1).g, 200 / 255.0f, 1e-6);
    EXPECT_EQ(engine::Texture2D::FromFile(dir / "Pics/none.png"), nullptr);
}

TEST_F(Streaming, LargeFilePictureIsDecodedAtFirstUseAndADamagedOneNeverDrawn) {
    // A gradient, so that half the file still passes the header's checks.
    const int side = 512;
    static_assert(512 * 512 * 4 >= engine::Texture2D::kDecodeAtFirstUseBytes);
    engine::Image img = Solid(side, side, 0, 0, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            img.Pixel(x, y)[0] = static_cast<std::uint8_t>(x / 2);
            img.Pixel(x, y)[1] = static_cast<std::uint8_t>(y / 2);
        }
    ASSERT_TRUE(engine::WritePngFile(img, dir / "Pics/big.png"));
    auto* tex = engine::Texture2D::FromFile(dir / "Pics/big.png");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width(), side);
    EXPECT_EQ(tex->height(), side);
    EXPECT_EQ(tex->cpuBytes(), 0u);  // nothing decoded while it is not drawn
    PictureQuad({0, 0, 5}, tex);
    app->Step();
    EXPECT_TRUE(At({0, 0, 5}).Near(Px(128, 128, 0), 3));
    EXPECT_EQ(tex->cpuBytes(), 0u);
    EXPECT_FALSE(tex->failed());

    // Half the file: its header passes, its body is found damaged at the first draw, logged once.
    const auto bytes = engine::ReadFileBytes(dir / "Pics/big.png");
    ASSERT_TRUE(bytes);
    std::ofstream(dir / "Pics/cut.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size() / 2));
    auto* cut = engine::Texture2D::FromFile(dir / "Pics/cut.png");
    ASSERT_NE(cut, nullptr);
    PictureQuad({0, 0, 5}, cut);
    engine::LogCapture log;
    app->Step(3);
    EXPECT_TRUE(cut->failed());
    EXPECT_EQ(log.Count("cut.png"), 1);
}

TEST_F(Streaming, StreamedPictureDrawsOnceUploadedAndFreesItsPixels) {
    ASSERT_TRUE(engine::WritePngFile(Solid(8, 8, 250, 20, 40), dir / "Pics/red.png"));
    engine::Texture2D* tex = engine::TextureStreamer::Load("Pics/red");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(engine::TextureStreamer::Load("Pics/red"), tex);  // cached by path
    EXPECT_EQ(engine::TextureStreamer::Load("Pics/none"), nullptr);
    EXPECT_TRUE(tex->streamed());
    EXPECT_EQ(tex->width(), 0);  // nothing read until asked for
    PictureQuad({0, 0, 5}, tex);
    app->Step();
    // The frame did not wait: the quad is skipped (not drawn white) while the file decodes.
    EXPECT_EQ(At({0, 0, 5}), Px(0, 0, 0));
    EXPECT_FALSE(tex->resident());
    EXPECT_GE(app->WaitForPictures(), 1);
    EXPECT_EQ(At({0, 0, 5}), Px(250, 20, 40));
    EXPECT_TRUE(tex->resident());
    EXPECT_EQ(tex->width(), 8);
    EXPECT_EQ(tex->cpuBytes(), 0u);
    const auto stats = engine::TextureStreamer::stats();
    EXPECT_EQ(stats.loading, 0);
    EXPECT_EQ(stats.resident, 1);
    EXPECT_EQ(stats.residentBytes, tex->gpuBytes());
    app->Step();
    EXPECT_EQ(At({0, 0, 5}), Px(250, 20, 40));
}

TEST_F(Streaming, DamagedPictureIsLoggedOnceAndNeverDrawn) {
    std::ofstream(dir / "Pics/bad.png") << "not a picture";
    engine::Texture2D* tex = engine::TextureStreamer::Load("Pics/bad");
    ASSERT_NE(tex, nullptr);
    PictureQuad({0, 0, 5}, tex);
    engine::LogCapture log;
    app->Step();
    app->WaitForPictures();
    for (int i = 0; i < 5; ++i) {
        app->Step();
        app->WaitForPictures();
    }
    EXPECT_TRUE(tex->failed());
    EXPECT_EQ(log.Count("bad.png"), 1);
    EXPECT_EQ(At({0, 0, 5}), Px(0, 0, 0));
    EXPECT_EQ(engine::TextureStreamer::stats().failed, 1);
}

TEST_F(Streaming, IdlePicturesAreReleasedOverTheBudgetAndComeBack) {
    ASSERT_TRUE(engine::WritePngFile(Solid(16, 16, 200, 0, 0), dir / "Pics/a.png"));
    ASSERT_TRUE(engine::WritePngFile(Solid(16, 16, 0, 0, 200), dir / "Pics/b.png"));
    engine::Texture2D* a = engine::TextureStreamer::Load("Pics/a");
    engine::Texture2D* b = engine::TextureStreamer::Load("Pics/b");
    auto* qa = PictureQuad({-2, 0, 5}, a);
    PictureQuad({2, 0, 5}, b);
    engine::TextureStreamer::SetBudgetBytes(0);
    app->Step();
    EXPECT_EQ(app->WaitForPictures(), 2);
    ASSERT_TRUE(a->resident() && b->resident());
    // Out of view for a while: A goes; B, drawn every frame, stays although over the budget.
    qa->gameObject()->SetActive(false);
    const int idleFrames = static_cast<int>(engine::TextureStreamer::kIdleSeconds * 60) + 5;
    app->Step(idleFrames);
    EXPECT_FALSE(a->resident());
    EXPECT_TRUE(b->resident());
    EXPECT_EQ(engine::TextureStreamer::stats().released, 1);
    EXPECT_EQ(At({2, 0, 5}), Px(0, 0, 200));
    // Back in view: loaded again.
    qa->gameObject()->SetActive(true);
    app->Step();
    EXPECT_EQ(At({-2, 0, 5}), Px(0, 0, 0));
    app->WaitForPictures();
    EXPECT_EQ(At({-2, 0, 5}), Px(200, 0, 0));
    // Within the budget nothing is released.
    engine::TextureStreamer::SetBudgetBytes(1u << 20);
    qa->gameObject()->SetActive(false);
    app->Step(idleFrames);
    EXPECT_TRUE(a->resident());
}

TEST_F(Streaming, PictureAskedForOnceAndThenNotDoesNotStayOverTheBudget) {
    ASSERT_TRUE(engine::WritePngFile(Solid(16, 16, 0, 200, 0), dir / "Pics/c.png"));
    engine::Texture2D* c = engine::TextureStreamer::Load("Pics/c");
    engine::TextureStreamer::SetBudgetBytes(0);
    // Asked for and then no longer (its object left the view at once): whether the decode was
    // dropped before it started, before its upload or released after it, it is not kept...
    c->Request();
    const int idleFrames = static_cast<int>(engine::TextureStreamer::kIdleSeconds * 60) + 5;
    app->Step(idleFrames);
    app->WaitForPictures();
    app->Step(idleFrames);
    EXPECT_FALSE(c->resident());
    EXPECT_EQ(engine::TextureStreamer::stats().loading, 0);
    // ...and drawn later it loads again.
    PictureQuad({0, 0, 5}, c);
    app->Step();
    app->WaitForPictures();
    EXPECT_TRUE(c->resident());
    EXPECT_EQ(At({0, 0, 5}), Px(0, 200, 0));
}

}  // namespace
