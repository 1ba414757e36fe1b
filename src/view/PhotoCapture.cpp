#include "view/PhotoCapture.h"

#include <exception>
#include <typeinfo>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"

std::string PhotoCapture::FileName(DateTime t, int n) {
    const std::string stamp = fmt::format("{:04}{:02}{:02}_{:02}{:02}{:02}", t.Year(), t.Month(), t.Day(),
                                          t.Hour(), t.Minute(), t.Second());
    return n <= 1 ? fmt::format("MyStarPhoto_{}.png", stamp) : fmt::format("MyStarPhoto_{}_{}.png", stamp, n);
}

engine::Texture2D* PhotoCapture::TakePhoto() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        engine::Log::Error(
            "[PhotoCapture] Camera.main 为空，无法拍照。请确保场景中有激活的主相机，并且其Tag为 "
            "'MainCamera'。");
        return nullptr;
    }
    engine::RenderTexture* previous = engine::RenderTexture::active();
    const int width = engine::Screen::width(), height = engine::Screen::height();
    auto* target = engine::NewObject<engine::RenderTexture>(width, height, 24);
    engine::Texture2D* photo = nullptr;
    // Last, in every case: the camera draws to the screen again and the target goes.
    struct Restore {
        engine::Camera* camera;
        engine::RenderTexture* previous;
        engine::RenderTexture* target;
        ~Restore() {
            camera->targetTexture.reset();
            engine::RenderTexture::SetActive(previous);
            target->Release();
            engine::DestroyImmediate(target);
            engine::Log::Debug("[PhotoCapture] RenderTexture已成功释放和销毁。");
        }
    } restore{camera, previous, target};
    if (!target->Create()) {
        engine::Log::Error("[PhotoCapture] 创建RenderTexture失败。");
        return nullptr;
    }
    try {
        camera->targetTexture = target;
        engine::RenderTexture::SetActive(target);
        camera->Render();
        photo = engine::NewObject<engine::Texture2D>(target->width(), target->height(),
                                                     engine::TextureFormat::RGB24, false);
        photo->ReadPixels(0, 0, target->width(), target->height(), 0, 0);
        photo->Apply();
        engine::Log::Debug("[PhotoCapture] 拍照成功！Texture2D已生成。");
        return photo;
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("[PhotoCapture] 拍照过程中发生严重错误: {}\n详细信息: {}", e.what(),
                                       typeid(e).name()));
        if (photo) engine::DestroyImmediate(photo);
        return nullptr;
    }
}
