#include "app/CaptureSkin.h"

#include <fstream>
#include <system_error>
#include <vector>

#include "engine/state/WorldLocal.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/Png.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "player/Player.h"
#include "shop/ShopManager.h"

namespace fs = std::filesystem;

namespace {

/// The girth formula every filmed body gets, so the pictures show a slightly rounder character.
constexpr const char* CAPTURE_WEIGHT = "+10";

/// Whether a content-given folder stays below the folder it counts from.
bool IsContainedRelativePath(const fs::path& path) {
    if (path.is_absolute() || path.has_root_name()) return false;
    for (const fs::path& step : path)
        if (step == "..") return false;
    return true;
}

}  // namespace

fs::path& CaptureSkin::PictureRoot() {
    static engine::WorldLocal<fs::path> root;
    return *root;
}

fs::path CaptureSkin::PicturePath(const std::string& skinId) const {
    const fs::path root = PictureRoot().empty() ? engine::Application::PersistentDataPath() : PictureRoot();
    return root / savePath / (skinId + ".png");
}

void CaptureSkin::Start() { StartSequence(AutoCapture()); }

void CaptureSkin::Fail(const std::string& why) {
    engine::Log::Error("CaptureSkin: " + why);
    failed_ = true;
}

engine::Coroutine CaptureSkin::AutoCapture() {
    ShopManager* shop = ShopManager::Instance();
    // A copy: the catalogue is not ours to hold on to across frames.
    const std::vector<std::string> ids = shop ? shop->Data().skinList : std::vector<std::string>{};
    skinCount_ = static_cast<int>(ids.size());
    if (!IsContainedRelativePath(savePath)) {
        Fail("savePath '" + savePath + "' must be a folder below the picture root, without '..' steps");
        finished_ = true;
        co_return;
    }

    for (const std::string& id : ids) {
        const std::shared_ptr<const engine::Template> model = shop ? shop->GetSkinModel(id) : nullptr;
        if (!model) {
            Fail("skin '" + id + "' has no model (Skins/" + id + "); no picture of it");
            continue;
        }
        const engine::Handle<engine::GameObject> skin = model->Instantiate(GetGameObject());
        if (!skin) {
            Fail("skin '" + id + "' could not be made from its model; no picture of it");
            continue;
        }
        if (Player* body = skin->GetComponent<Player>()) body->CalculateWeight(CAPTURE_WEIGHT);

        co_await engine::WaitEndOfFrame();

        const engine::Camera* camera = cam.Get();
        if (!camera || camera->targetTexture.empty()) {
            // Named first, then appended to: GCC 12's Release build raises a false -Warray-bounds on
            // the insert that a temporary on the right of the first + compiles to.
            const std::string why = camera ? "the camera has no target render texture"
                                           : "no camera (set cam to a camera that renders into a render texture)";
            Fail(why + "; stopping at skin '" + id + "'");
            break;
        }
        engine::Renderer* renderer = engine::Renderer::Current();
        const engine::Texture2D picture =
            renderer ? renderer->ReadRenderTexture(camera->targetTexture) : engine::Texture2D();
        if (picture.Empty()) {
            Fail("render texture '" + camera->targetTexture + "' could not be read" +
                 (renderer ? "" : " (a run without a window renders nothing)") + "; stopping at skin '" + id + "'");
            break;
        }
        const std::vector<uint8_t> png = engine::Png::Encode(picture);

        const fs::path file = PicturePath(id);
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        if (out) out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        if (out) out.close();
        if (png.empty() || !out) {
            Fail("cannot write '" + file.string() + "' (check that the folder can be written); stopping");
            break;
        }
        ++written_;

        // The model may have gone meanwhile (a hook destroyed it); the picture is taken all the same.
        if (engine::GameObject* filmed = skin.Get()) {
            filmed->SetActive(false);
            engine::Log::Error(id + ", " + (filmed->IsActiveSelf() ? "True" : "False"));
        }

        co_await engine::WaitEndOfFrame();
    }
    finished_ = true;
}
