#pragma once
// A decorative piece beside the road with one decoration object per theme; the road shows the one of
// the level's theme.

#include <vector>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "track/EnvironmentTheme.h"

class EnvironmentPart : public engine::Component {
public:
    ~EnvironmentPart() override;

    /// Entry i is the decoration shown for theme value i.
    std::vector<engine::Handle<engine::GameObject>> themes;

    /// Activates the entry of `theme` and deactivates every other; a piece with no entry for `theme`
    /// shows nothing. Empty entries are skipped with a warning.
    void ActiveTheme(EnvironmentTheme theme);

    static void Reflect(engine::TypeInfo<EnvironmentPart>& t) { t.Field("themes", &EnvironmentPart::themes); }
};
