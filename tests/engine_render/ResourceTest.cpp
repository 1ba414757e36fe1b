// Pictures, shader texts, compute kernels and materials from templates.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "RenderTestScene.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/ComputeShader.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Image.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/RenderSetup.h"
#include "engine/render/Texture.h"

namespace {

using rt::Px;
using rt::RenderTest;

// Red tells the column and green the row, so a flipped or shifted picture differs from the
// original. The values wrap at 8 bits, for example x = 26 gives 260 - 256 = 4, which lets the
// tests ask for sides of thousands of pixels.
engine::Image Gradient(int w, int h) {
    engine::Image img;
    img.width = w;
    img.height = h;
    // Widening the first factor makes the whole product size_t, so a large picture does not
    // overflow int.
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.Pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 10);
            p[1] = static_cast<std::uint8_t>(y * 10);
            p[2] = 7;
            p[3] = 255;
        }
    return img;
}

TEST(ImageCodec, PngRoundTripKeepsPixelsAndOrientation) {
    const engine::Image img = Gradient(5, 3);
    const auto png = engine::EncodePng(img);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    const auto back = engine::DecodeImage(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 5);
    EXPECT_EQ(back->height, 3);
    EXPECT_EQ(back->rgba, img.rgba);  // row 0 stays the bottom row
}

TEST(ImageCodec, DamagedOrEmptyDataGivesNothing) {
    // Half of the file keeps a sound signature and header, so the decoder has to notice that the
    // data ends early.
    auto png = engine::EncodePng(Gradient(4, 4));
    png.resize(png.size() / 2);
    EXPECT_FALSE(engine::DecodeImage(png));
    EXPECT_FALSE(engine::DecodeImage({}));
    const std::uint8_t junk[] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(engine::DecodeImage(junk));
    // A picture of no size encodes to no bytes rather than to a file without pixels.
    EXPECT_TRUE(engine::EncodePng(engine::Image{}).empty());
}

// A PNG that is all header: IHDR for w x h RGBA, a few bytes of IDAT, IEND (the decoder does
// not check the CRCs).
std::vector<std::uint8_t> PngHeaderOnly(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // PNG stores its numbers with the highest byte first, hence the shifts from 24 down to 0.
    auto be32 = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
    };
    // The length counts the data alone, without the type and the CRC, so a chunk takes 12 bytes
    // more than its data. With the 8 byte signature, the chunks of 13, 40 and 0 bytes make 8 + 25
    // + 52 + 12 = 97, the size named in the cases below.
    auto chunk = [&](const char* type, std::vector<std::uint8_t> data) {
        be32(static_cast<std::uint32_t>(data.size()));
        // Four letters are copied; the string's closing zero stays out.
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        be32(0);
    };
    std::vector<std::uint8_t> ihdr;
    for (std::uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<std::uint8_t>(v >> s));
    // Width and height take 8 bytes and these 5 complete the 13 of an IHDR: 8 bits a channel,
    // colour type 6 for RGBA, and no interlacing.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", {0x78, 0x9c, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                   0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    chunk("IEND", {});
    return out;
}

// An 8x8 grey baseline JPEG: one DC-only block. `codes` is the count of the DC table's codes
// (one in a sound file); `acTable` false leaves out the table the scan uses; `twoScans` scans
// the one component again.
std::vector<std::uint8_t> Jpeg8x8(int codes = 1, bool acTable = true, bool twoScans = false) {
    std::vector<std::uint8_t> out = {0xFF, 0xD8};
    auto segment = [&](std::uint8_t marker, std::vector<std::uint8_t> data) {
        // A JPEG segment's length includes its own two bytes but not the marker: 65 bytes of data
        // are written as 67.
        const size_t n = data.size() + 2;
        out.insert(out.end(),
                   {0xFF, marker, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
        out.insert(out.end(), data.begin(), data.end());
    };
    // One byte for the table's precision and number, then 64 steps of 1, so coefficients keep
    // their value.
    std::vector<std::uint8_t> dqt(65, 1);
    dqt[0] = 0;
    segment(0xDB, dqt);
    segment(0xC0, {8, 0, 8, 0, 8, 1, 1, 0x11, 0});
    // One byte for the table's class and number, then 16 counts, the k-th being how many codes are
    // k bits long.
    std::vector<std::uint8_t> dc(17, 0);
    dc[0] = 0x00;
    // A count is one byte, so a large number spreads over several lengths: 300 becomes 255 codes
    // of 1 bit and 45 of 2 bits, while 1 stays a single code of 1 bit. The 16 counts have room for
    // 16 * 255 = 4080 codes, which codes must not exceed.
    for (int k = 1, left = codes; left > 0; ++k) {
        dc[k] = static_cast<std::uint8_t>(std::min(left, 255));
        left -= dc[k];
    }
    // One value for each code follows the counts. They are zero, meaning no change in the block's
    // DC level.
    dc.insert(dc.end(), static_cast<size_t>(codes), 0);
    segment(0xC4, dc);
    std::vector<std::uint8_t> ac(17, 0);
    ac[0] = 0x10;
    ac[1] = 1;
    ac.push_back(0);
    // The scan header below names this table whether or not it was written, which is what the case
    // without a table relies on.
    if (acTable) segment(0xC4, ac);
    segment(0xDA, {1, 1, 0x00, 0, 63, 0});
    // Both tables hold one code, the single bit 0. The first 0 bit gives the DC value, the second
    // ends the block, and the six 1 bits left fill up the byte.
    out.push_back(0x3F);
    if (twoScans) {
        segment(0xDA, {1, 1, 0x00, 0, 63, 0});
        out.push_back(0x3F);
    }
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// The header is read first: pictures wider or higher than the limit (8192, or a smaller GL
// maximum texture size) and headers declaring far more pixels than the bytes can hold are
// refused with their reason before the decoder allocates anything.
TEST(ImageCodec, OversizedOrLyingPicturesAreRefusedFromTheirHeader) {
    // The limit is shared by the whole process, and the messages expected below quote 8192, so
    // this must hold before the cases run.
    ASSERT_EQ(engine::ImageSideLimit(), 8192);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* why;  // empty: decodes
    };
    // 16384 fails on the side limit. 8000 is within it, so that picture has to fail on the second
    // check: 8000 * 8000 pixels of 4 bytes are 256 million bytes, far more than 97 bytes can
    // unpack to. The sides 8193 and 8192 stand just past the limit and exactly on it.
    const Case cases[] = {
        {"97 bytes declaring 16384x16384", PngHeaderOnly(16384, 16384), "larger than the limit of 8192x8192"},
        {"97 bytes declaring 8000x8000", PngHeaderOnly(8000, 8000), "more than 97 bytes can hold"},
        {"a real 8193x1 picture", engine::EncodePng(Gradient(8193, 1)), "8193x1 pixels is larger"},
        {"a real 1x8193 picture", engine::EncodePng(Gradient(1, 8193)), "1x8193 pixels is larger"},
        {"a real 8192x2 picture", engine::EncodePng(Gradient(8192, 2)), ""},
        {"junk", {1, 2, 3, 4, 5}, "not a picture"},
        {"an 8x8 JPEG", Jpeg8x8(), ""},
        // Found by fuzzing: the decoder wrote past a table of more than 256 codes, and read far
        // outside a table that the scan uses but the file never defines.
        {"a JPEG table of 300 codes", Jpeg8x8(300), "JPEG Huffman table"},
        {"a JPEG scan without its table", Jpeg8x8(1, false), "JPEG Huffman table"},
        {"a baseline JPEG scanning its component twice", Jpeg8x8(1, true, true), "scanned twice"},
        // A 16-bit PNM made the decoder write past its buffer; only PNG and JPEG are read.
        {"16-bit PNM",
         {'P', '6', ' ', '3', ' ', '2', ' ', '6', '5', '5', '3', '5', '\n', 0, 1, 2, 3, 4, 5, 6, 7},
         "not a picture"},
        {"BMP",
         {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0},
         "not a picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        const auto image = engine::DecodeImage(c.bytes, &why);
        // An empty reason marks a picture that must decode; the message is then printed if it does
        // not.
        if (!*c.why) {
            EXPECT_TRUE(image) << why;
            continue;
        }
        EXPECT_FALSE(image);
        // The expected text is a part of the message, so the wording round it may change without
        // breaking the case.
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    // A device with a smaller maximum texture size lowers the limit; no size keeps 8192.
    engine::SetImageSideLimit(4096);
    std::string why;
    // The limit itself is allowed: 4097 is refused and 4096 decodes.
    EXPECT_FALSE(engine::DecodeImage(engine::EncodePng(Gradient(4097, 1)), &why));
    EXPECT_NE(why.find("larger than the limit of 4096x4096"), std::string::npos) << why;
    EXPECT_TRUE(engine::DecodeImage(engine::EncodePng(Gradient(4096, 1))));
    // A larger device limit does not raise the cap above 8192. Setting 0 afterwards also leaves
    // 8192 in place for the tests that follow in this process.
    engine::SetImageSideLimit(16384);
    EXPECT_EQ(engine::ImageSideLimit(), 8192);
    engine::SetImageSideLimit(0);
    EXPECT_EQ(engine::ImageSideLimit(), 8192);
}

TEST(ImageCodec, WritePngFileIsWholeOrNothing) {
    engine::testing::TempDir dir("orvanta-render-png");
    const auto path = dir / "sub/a.png";
    // The folder sub has not been made by the test, so the write has to create it.
    ASSERT_TRUE(engine::WritePngFile(Gradient(3, 2), path));
    auto read = engine::LoadImageFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, 3);
    // No temporary file stays beside the finished picture.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    engine::LogCapture log;
    // Linux lets nobody create folders under /proc, not even root, so the write fails whoever runs
    // the test.
    EXPECT_FALSE(engine::WritePngFile(Gradient(3, 2), "/proc/orvanta-cannot/a.png"));
    EXPECT_GE(log.Count(engine::LogLevel::Error), 1);
}

TEST(TextureData, PixelsAndBilinearSampling) {
    engine::Texture2D tex(2, 1);
    tex.SetPixel(0, 0, {0, 0, 0, 1});
    tex.SetPixel(1, 0, {1, 1, 1, 1});
    EXPECT_FLOAT_EQ(tex.GetPixel(1, 0).r, 1.0f);
    // Texel centres lie at u = 0.25 and 0.75, so 0.5 is halfway between black and white. At u = 0
    // the sample is left of the first centre and stays black; wrapping round would mix in the
    // white one and give 0.5.
    EXPECT_NEAR(tex.GetPixelBilinear(0.5f, 0.5f).r, 0.5f, 1e-6);
    EXPECT_NEAR(tex.GetPixelBilinear(0.0f, 0.5f).r, 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(tex.GetPixel(5, 9).r, 1.0f);  // clamped
    EXPECT_FALSE(tex.LoadImage({}));
    EXPECT_EQ(tex.width(), 2);  // a failed load keeps the old picture
}

TEST(ShaderText, DirectivesSetQueueAndState) {
    auto* s = engine::Shader::FromSource("t", R"(
#pragma queue Transparent+5
#pragma blend SrcAlpha One
#pragma zwrite off
#pragma cull off
#pragma pass First
#pragma pass Second
#pragma blend off
#pragma ztest always
)");
    // Transparent is 3000, plus the offset of 5.
    EXPECT_EQ(s->renderQueue(), 3005);
    ASSERT_EQ(s->passCount(), 2);
    EXPECT_EQ(s->pass(0).name, "First");
    EXPECT_EQ(s->pass(0).state.srcBlend, engine::BlendFactor::SrcAlpha);
    EXPECT_EQ(s->pass(0).state.dstBlend, engine::BlendFactor::One);
    EXPECT_FALSE(s->pass(0).state.zWrite);
    EXPECT_EQ(s->pass(0).state.cull, engine::CullMode::Off);
    // Directives ahead of the first pass are defaults for both passes. Second turns blending off
    // and changes the depth test for itself, and keeps the culling it did not mention.
    EXPECT_FALSE(s->pass(1).state.blending());
    EXPECT_EQ(s->pass(1).state.zTest, engine::CompareFunction::Always);
    EXPECT_EQ(s->pass(1).state.cull, engine::CullMode::Off);  // shared defaults carry over
    auto* m = engine::NewObject<engine::Material>(s);
    EXPECT_EQ(m->renderQueue, 3005);
    // A value set on the material wins over the shader's zwrite off, here seen in the second pass.
    m->zWrite = true;
    EXPECT_TRUE(m->StateOfPass(1).zWrite);
    auto* q = engine::Shader::FromSource("q", "#pragma queue 4962\n");
    EXPECT_EQ(q->renderQueue(), 4962);
}

TEST(RenderQueueNames, BuiltInAndRegisteredNamesWithOffsets) {
    ASSERT_TRUE(engine::RegisterRenderQueue("TestLayer", 2970));
    // Names are compared without regard to case, so this is the same name with the same value.
    EXPECT_TRUE(engine::RegisterRenderQueue("testlayer", 2970));  // the same again is harmless
    {
        engine::LogCapture log;
        EXPECT_FALSE(engine::RegisterRenderQueue("TestLayer", 2971));
        EXPECT_FALSE(engine::RegisterRenderQueue("Transparent", 1));  // a built-in name keeps its value
        EXPECT_FALSE(engine::RegisterRenderQueue("Bad+1", 1));
        EXPECT_FALSE(engine::RegisterRenderQueue("", 1));
        // One line for each of the four refusals above: a changed value, a built-in name, a name
        // with the + that starts an offset, and an empty name.
        EXPECT_EQ(log.Count("render queue"), 4);
    }
    // An empty optional means the text is refused. A sign after a name starts an offset, while -5
    // is a plain number; an offset without digits, or with letters after them, makes the whole
    // text invalid.
    const struct {
        const char* text;
        std::optional<int> queue;
    } cases[] = {
        {"Background", 1000},   {"Geometry", 2000},       {"AlphaTest", 2450},  {"Transparent", 3000},
        {"Overlay", 4000},      {"transparent+10", 3010}, {"Geometry-1", 1999}, {"TestLayer", 2970},
        {"TESTLAYER+2", 2972},  {"4964", 4964},           {"-5", -5},           {"Transparent+", {}},
        {"Transparent+1x", {}}, {"NoSuchQueue", {}},      {"12ab", {}},         {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::ParseRenderQueue(c.text), c.queue) << c.text;

    auto* s = engine::Shader::FromSource("named", "#pragma queue TestLayer+1\n");
    EXPECT_EQ(s->renderQueue(), 2971);
    // The shader does not exist, yet the material is still made and takes its queue from the JSON,
    // so one bad name does not lose the other settings.
    auto* m = engine::MaterialFromJson(nlohmann::json{{"shader", "no/such/shader"}, {"queue", "TestLayer"}},
                                       "named queue");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->renderQueue, 2970);
}

TEST(ShaderText, MissingShaderIsLoggedOnce) {
    engine::LogCapture log;
    EXPECT_EQ(engine::Shader::Find("no/such/shader"), nullptr);
    EXPECT_EQ(engine::Shader::Find("no/such/shader"), nullptr);
    EXPECT_EQ(log.Count("no/such/shader"), 1);
}

TEST(MaterialValues, TypedReadsAndCopies) {
    engine::Material m;
    m.SetFloat("_Alpha", 0.25f);
    m.SetInt("_Mode", 3);
    m.SetVector("_V", {1, 2, 3, 4});
    EXPECT_FLOAT_EQ(m.GetFloat("_Alpha"), 0.25f);
    EXPECT_EQ(m.GetInt("_Mode"), 3);
    // An int can be read as a float, and a name that was not set reads as 0.
    EXPECT_FLOAT_EQ(m.GetFloat("_Mode"), 3.0f);
    EXPECT_FLOAT_EQ(m.GetVector("_V").w, 4.0f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Missing"), 0.0f);
    EXPECT_TRUE(m.HasProperty("_Alpha"));
    m.SetVector("_Alpha", {9, 9, 9, 9});  // a name holds one value
    // The vector replaced the float, and a float read of it gives the first component.
    EXPECT_FLOAT_EQ(m.GetFloat("_Alpha"), 9.0f);
    engine::Material copy(m);
    // The copy has values of its own, so writing to it leaves the 3 in m.
    copy.SetInt("_Mode", 4);
    EXPECT_EQ(m.GetInt("_Mode"), 3);
}

TEST_F(RenderTest, ComputeKernelRunsInGroupsOf64AndIgnoresTheTail) {
    if (!engine::GraphicsDevice::Caps().supportsComputeShaders) GTEST_SKIP() << "no compute shaders";
    auto* cs = engine::ComputeShader::FromSource("test/Double", R"(
#pragma kernel Double
layout(local_size_x = 64) in;
layout(std430) buffer Input { float inValues[]; };
layout(std430) buffer Output { float outValues[]; };
uniform int Count;
uniform float Factor = 2.0;
void Double() {
  uint i = gl_GlobalInvocationID.x;
  if (i >= uint(Count)) return;
  outValues[i] = inValues[i] * Factor;
}
)");
    const int kernel = cs->FindKernel("Double");
    ASSERT_EQ(kernel, 0);
    unsigned gx, gy, gz;
    cs->GetKernelThreadGroupSizes(kernel, gx, gy, gz);
    EXPECT_EQ(gx, 64u);
    // One more than a group of 64, so the last value needs a second group: (65 + 63) / 64 = 2.
    // That runs 128 invocations, and those from 65 on return before writing.
    const int n = 65;
    auto in = std::make_shared<engine::ComputeBuffer>(n, 4);
    auto out = std::make_shared<engine::ComputeBuffer>(n + 1, 4);  // one spare element stays untouched
    std::vector<float> values(n);
    for (int i = 0; i < n; ++i) values[i] = static_cast<float>(i);
    in->SetData(values);
    // -1 cannot come out of doubling the inputs 0 to 64, so it marks an element the kernel left
    // alone.
    out->SetData(std::vector<float>(n + 1, -1.0f));
    cs->SetBuffer(kernel, "Input", in);
    cs->SetBuffer(kernel, "Output", out);
    cs->SetInt("Count", n);
    ASSERT_TRUE(cs->Dispatch(kernel, (n + 63) / 64, 1, 1));
    const auto result = out->GetData<float>();
    ASSERT_EQ(result.size(), static_cast<size_t>(n + 1));
    EXPECT_FLOAT_EQ(result[0], 0.0f);
    // Element 64 is the first of the second group. The factor 2 is the default in the shader text,
    // as the test does not set it: 64 * 2 = 128.
    EXPECT_FLOAT_EQ(result[64], 128.0f);
    EXPECT_FLOAT_EQ(result[65], -1.0f);
    engine::LogCapture log;
    EXPECT_EQ(cs->FindKernel("Nope"), -1);
    EXPECT_FALSE(cs->Dispatch(-1, 1, 1, 1));
}

TEST_F(RenderTest, StorageBuffersFeedDrawShaders) {
    if (!engine::GraphicsDevice::Caps().supportsComputeShaders) GTEST_SKIP() << "no storage buffers";
    auto* shader = engine::Shader::FromSource("test/Ssbo", R"(
#pragma version 430
#pragma cull off
layout(std430) buffer _Colors { vec4 colors[]; };
#ifdef VERTEX
void main() {
  vec2 c[3] = vec2[](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
  gl_Position = vec4(c[gl_VertexID], 0.5, 1.0);
}
#endif
#ifdef FRAGMENT
out vec4 o;
void main() { o = colors[1]; }
#endif
)");
    auto buffer = std::make_shared<engine::ComputeBuffer>(2, 16);
    // Each entry is a vec4 of 16 bytes, matching the stride. The shader reads index 1, so a red
    // pixel would mean that the first entry was read.
    buffer->SetData(std::vector<glm::vec4>{{1, 0, 0, 1}, {0, 1, 1, 1}});
    auto* m = engine::NewObject<engine::Material>(shader);
    m->SetBuffer("_Colors", buffer);
    auto* cb = engine::NewObject<engine::CommandBuffer>();
    // There is no mesh: three vertices get their places from gl_VertexID and form one triangle
    // reaching past the screen's edges, so it covers every pixel, the one at (10, 10) included.
    cb->DrawProcedural(glm::mat4(1.0f), m, 0, engine::MeshTopology::Triangles, 3);
    camera->AddCommandBuffer(engine::CameraEvent::AfterForwardOpaque, cb);
    app->Step();
    EXPECT_EQ(app->ReadPixel(10, 10), Px(0, 255, 255));
}

TEST_F(RenderTest, TemplatesAndResourcesMakeRenderers) {
    engine::testing::TempDir tmp("orvanta-render-res");
    const std::filesystem::path dir = tmp.path();
    std::filesystem::create_directories(dir / "Models");
    engine::WritePngFile(Gradient(2, 2), (dir / "Models" / "pic.png").string());
    // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
    // file before it is loaded.
    std::ofstream(dir / "Models" / "Red.mat")
        << R"({"shader": "engine/Unlit", "properties": {"_Color": [1, 0, 0, 1]}})";
    std::ofstream(dir / "Models" / "Thing.json") << R"({
    "name": "Thing",
    "components": [
      {"type": "MeshFilter", "mesh": "Quad"},
      {"type": "MeshRenderer", "material": "Models/Red"}
    ],
    "children": [
      {"name": "Edge", "components": [{"type": "LineRenderer", "startWidth": 0.5, "endWidth": 0.5,
         "positions": [[0, 0, 0], [1, 0, 0]],
         "material": {"shader": "engine/Line", "queue": 3100, "blend": "additive", "ztest": "Always", "cull": "front", "properties": {"_Alpha": 0.5, "_Tex": "Models/pic"}}}]}
    ]})";
    auto folders = engine::Resources::folders();
    // The folder joins those already set instead of replacing them, so resources found there stay
    // within reach.
    folders.push_back(dir);
    engine::Resources::SetFolders(folders);
    // Starts ahead of the load, so the error count at the end covers reading the template,
    // building its objects and drawing.
    engine::LogCapture log;
    auto* tmpl = engine::Resources::Load<engine::GameObject>("Models/Thing");
    ASSERT_NE(tmpl, nullptr);
    auto* thing = engine::Instantiate(tmpl);
    thing->transform()->SetPosition({0, 0, 10});
    thing->transform()->SetLocalScale(glm::vec3(2));
    auto* edge = thing->transform()->Find("Edge")->gameObject()->GetComponent<engine::LineRenderer>();
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->positionCount(), 2);
    EXPECT_FLOAT_EQ(edge->startWidth, 0.5f);
    ASSERT_NE(edge->sharedMaterial(), nullptr);
    // The queue and the states below come from the material written inside the template; additive
    // blending shows as a destination factor of One.
    EXPECT_EQ(edge->sharedMaterial()->renderQueue, 3100);
    EXPECT_FLOAT_EQ(edge->sharedMaterial()->GetFloat("_Alpha"), 0.5f);
    EXPECT_NE(edge->sharedMaterial()->GetTexture("_Tex"), nullptr);
    const engine::RenderState st = edge->sharedMaterial()->StateOfPass(0);
    EXPECT_EQ(st.dstBlend, engine::BlendFactor::One);
    EXPECT_EQ(st.zTest, engine::CompareFunction::Always);
    EXPECT_EQ(st.cull, engine::CullMode::Front);
    app->Step();
    // The quad is scaled to 2 units round this point, so its centre shows the red from Red.mat,
    // reached through the name Models/Red without an extension.
    EXPECT_EQ(At({0, 0, 10}), Px(255, 0, 0));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace

namespace {

// The GL 3.3 path: no compute shaders; buffers keep their data on the CPU for the fallback.
TEST(Gl33, DrawsWithoutComputeAndBuffersStayOnTheCpu) {
    engine::testing::AppOptions o;
    o.width = 64;
    o.height = 64;
    o.resourcesDir = ORVANTA_RESOURCES_DIR;
    // Holds the context to GL 3.3 even where the driver offers more. The fixture has no such
    // option, so this test builds its own app.
    o.maxGlVersion = 33;
    engine::testing::App app(o);
    ASSERT_TRUE(app.ok());
    EXPECT_EQ(engine::GraphicsDevice::Caps().glMajor, 3);
    EXPECT_FALSE(engine::GraphicsDevice::Caps().supportsComputeShaders);
    // Declared after the app, so it is destroyed before the app goes.
    engine::ComputeBuffer buffer(4, 4);
    buffer.SetData(std::vector<float>{1, 2, 3, 4});
    // The second argument counts elements, not bytes: 9 replaces the value at index 2 and the
    // others stay.
    buffer.SetData(std::vector<float>{9}, 2);
    EXPECT_EQ(buffer.GetData<float>(), (std::vector<float>{1, 2, 9, 4}));
    auto* cs = engine::ComputeShader::FromSource(
        "test/None", "#pragma kernel K\nlayout(local_size_x = 64) in;\nvoid K() {}\n");
    // Kept to the end of the test, so it catches the refused dispatch as well as GL errors from
    // the frame drawn below.
    engine::LogCapture log;
    // The refusal is a false result and a log line, which lets a caller choose another way.
    EXPECT_FALSE(cs->Dispatch(cs->FindKernel("K"), 1, 1, 1));
    EXPECT_TRUE(log.Contains("not available"));
    auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
    auto* go = engine::GameObject::Create("q");
    go->transform()->SetPosition({0, 0, 5});
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::SharedQuadMesh());
    auto* m = engine::NewObject<engine::Material>(engine::Shader::Find("engine/Unlit"));
    m->SetColor("_Color", {0, 1, 0, 1});
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(m);
    app.Step();
    const glm::vec3 s = cam->WorldToScreenPoint({0, 0, 5});
    EXPECT_EQ(app.ReadPixel(int(s.x), int(s.y)), Px(0, 255, 0));
    EXPECT_EQ(log.Count("OpenGL error"), 0);
}

}  // namespace
