#pragma once
// Shop artwork: films every skin of the catalogue in turn with a camera that renders into a render
// texture and saves each picture as <picture root>/<savePath>/<skin id>.png (the picture root is the
// application's data folder unless SetPictureRoot names another, as --capture-skins does).
//
// On its first frame it starts AutoCapture, which for each id of the catalogue's skinList, in order:
// makes the skin's model a child of this object; gives a model that carries the player body a girth
// formula of "+10"; waits for the end of the frame; reads the camera's render texture and writes it as
// PNG (replacing a file of that name); deactivates the model (it stays, one per skin, under this
// object) and logs "<id>, False" at error level; and waits for the end of the frame again.
//
// A camera without a target render texture, a picture that cannot be read, or a file that cannot be
// written ends the capture there, with an error line. A skin without a model is skipped with an error.
// Either way the capture then counts as failed (Succeeded() is false), which --capture-skins reports.

#include <filesystem>
#include <string>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Handle.h"
#include "engine/render/Camera.h"

class CaptureSkin : public engine::Component {
public:
    /// Folder below the picture root that receives the pictures ("Skins/Preview"); a relative path
    /// without ".." steps.
    std::string savePath;
    /// The camera that films the skins; its targetTexture names the render texture that is read.
    engine::Handle<engine::Camera> cam;

    /// Starts AutoCapture.
    void Start() override;
    /// The capture: see the file comment.
    engine::Coroutine AutoCapture();

    /// Whether AutoCapture has ended, at its last id or at a failure.
    bool Finished() const { return finished_; }
    /// Finished with a picture written for every id of the catalogue.
    bool Succeeded() const { return finished_ && !failed_; }
    /// Pictures written so far, and the ids the catalogue held when the capture began.
    int WrittenCount() const { return written_; }
    int SkinCount() const { return skinCount_; }

    /// The folder savePath counts from for every capture from now on; empty (the default) is the
    /// application's data folder.
    static void SetPictureRoot(std::filesystem::path root) { PictureRoot() = std::move(root); }
    /// Where a skin's picture goes: picture root / savePath / id + ".png".
    std::filesystem::path PicturePath(const std::string& skinId) const;

    static void Reflect(engine::TypeInfo<CaptureSkin>& t) {
        t.Field("savePath", &CaptureSkin::savePath).Field("cam", &CaptureSkin::cam);
    }

private:
    static std::filesystem::path& PictureRoot();
    /// Logs why the capture stops and marks it failed.
    void Fail(const std::string& why);

    bool finished_ = false;
    bool failed_ = false;
    int written_ = 0;
    int skinCount_ = 0;
};
