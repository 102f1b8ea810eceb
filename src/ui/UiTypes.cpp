#include "ui/UiTypes.h"

#include "engine/content/TypeRegistry.h"
#include "ui/AntiDoubleClick.h"
#include "ui/CustomCursor.h"
#include "ui/GlobalCoin.h"
#include "ui/LevelBar.h"
#include "ui/LevelText.h"
#include "ui/Rate.h"

void RegisterUiTypes() {
    engine::TypeRegistry::Register<AntiDoubleClick>();
    engine::TypeRegistry::Register<CustomCursor>();
    engine::TypeRegistry::Register<GlobalCoin>();
    engine::TypeRegistry::Register<LevelBar>();
    engine::TypeRegistry::Register<LevelText>();
    engine::TypeRegistry::Register<Rate>();
}
