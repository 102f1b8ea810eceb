// Fuzz target for the template loader: any bytes as a template file, read with every game type
// registered and the shipped content reachable (so "instance" names can pull in real templates).
// A text it turns down costs an error line and no template; one it takes can be copied.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "engine/content/Template.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace {

constexpr const char* kTarget = "template_fuzz";

void Check(bool condition, const char* what) { fuzz::Require(condition, kTarget, what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::PrepareContent();
    engine::LogCapture log;
    engine::World world;
    const std::shared_ptr<engine::Template> parsed =
        engine::Template::Parse("Fuzz/Input", fuzz::AsText(data, size), "Fuzz/Input.json");
    if (!parsed) {
        Check(log.CountLevel(engine::LogLevel::Error) >= 1, "turned down without an error line");
        return 0;
    }
    Check(parsed->GetName() == "Fuzz/Input", "the template lost its name");
    const std::unique_ptr<engine::GameObject> copy = parsed->InstantiateDetached();
    Check(copy != nullptr, "a parsed template gives no copy");
    return 0;
}
