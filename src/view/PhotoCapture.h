#pragma once

// Photographs of the sky view: the main camera rendered once into an off-screen target of the
// screen's size (the camera picture behind the sky included, the dialogs over it not).

#include <filesystem>
#include <string>

#include "app/base/Singleton.h"
#include "astro/DateTime.h"

namespace engine {
class Texture2D;
}

class PhotoCapture : public Singleton<PhotoCapture> {
public:
    // A new picture (an asset the caller destroys), or none with the reason logged.
    engine::Texture2D* TakePhoto();

    // "MyStarPhoto_yyyyMMdd_HHmmss.png" for a local time; a second photograph of the same second
    // is numbered ("MyStarPhoto_20240131_214501_2.png"), `n` from 2.
    static std::string FileName(DateTime local, int n = 1);

private:
    friend class Singleton<PhotoCapture>;
    PhotoCapture() = default;
};
