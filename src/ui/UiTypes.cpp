/*
 * Lists the UI component classes for the content type registry, so that content can create them by
 * the name in its "type" entry and fill the fields they reflect.
 */
#include "ui/UiTypes.h"

#include "engine/content/FieldCode.h"
#include "engine/content/TypeRegistry.h"
#include "ui/AntiDoubleClick.h"
#include "ui/CollectAnimation.h"
#include "ui/CustomCursor.h"
#include "ui/GlobalCoin.h"
#include "ui/LevelBar.h"
#include "ui/LevelText.h"
#include "ui/MainScene.h"
#include "ui/PauseMenu.h"
#include "ui/Rate.h"
#include "ui/ResultScene.h"
#include "ui/RewardSkinScene.h"
#include "ui/BodySizeLabel.h"
#include "ui/ConfettiRain.h"
#include "ui/RunHud.h"
#include "ui/SettingsPanel.h"
#include "ui/ShopButton.h"
#include "ui/ShopItemView.h"
#include "ui/ShopScene.h"

// A new UI component that content should name needs a line here and its header among the includes,
// since Register is a template that works on the class itself. The calls take no arguments and
// pass nothing to one another.
void RegisterUiTypes() {
    engine::TypeRegistry::Register<AntiDoubleClick>();
    engine::TypeRegistry::Register<CollectAnimation>();
    engine::TypeRegistry::Register<CustomCursor>();
    engine::TypeRegistry::Register<GlobalCoin>();
    engine::TypeRegistry::Register<LevelBar>();
    engine::TypeRegistry::Register<LevelText>();
    engine::TypeRegistry::Register<MainScene>();
    engine::TypeRegistry::Register<PauseMenu>();
    engine::TypeRegistry::Register<Rate>();
    engine::TypeRegistry::Register<ResultScene>();
    engine::TypeRegistry::Register<RewardSkinScene>();
    engine::TypeRegistry::Register<RunHud>();
    engine::TypeRegistry::Register<BodySizeLabel>();
    engine::TypeRegistry::Register<ConfettiRain>();
    engine::TypeRegistry::Register<SettingsPanel>();
    engine::TypeRegistry::Register<ShopButton>();
    engine::TypeRegistry::Register<ShopItemView>();
    engine::TypeRegistry::Register<ShopScene>();
}
