#include "services/ServicesTypes.h"

#include "engine/content/TypeRegistry.h"
#include "services/SoundManager.h"

void RegisterServicesTypes() { engine::TypeRegistry::Register<SoundManager>(); }
