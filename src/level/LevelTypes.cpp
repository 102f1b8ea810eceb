/*
 * Registers the level components by type and installs the Player::OnDeath handler that links a
 * death to the finish line. The handler captures nothing and uses only FinishLine's static
 * members, so it stays usable after this function returns.
 */
#include "level/LevelTypes.h"

#include "engine/content/FieldCode.h"
#include "engine/content/TypeRegistry.h"
#include "level/Barrier.h"
#include "level/BillboardObject.h"
#include "level/Bomb.h"
#include "level/Cutter.h"
#include "level/FinishLine.h"
#include "level/Gameplay.h"
#include "level/Gem.h"
#include "level/Kicker.h"
#include "level/Patrol.h"
#include "level/Scaler.h"
#include "level/RisingText.h"
#include "level/Spin.h"
#include "level/TallGate.h"
#include "level/WeightGate.h"
#include "player/Player.h"

void RegisterLevelTypes() {
    engine::TypeRegistry::Register<FinishLine>();
    engine::TypeRegistry::Register<Barrier>();
    engine::TypeRegistry::Register<BillboardObject>();
    engine::TypeRegistry::Register<Bomb>();
    engine::TypeRegistry::Register<Cutter>();
    engine::TypeRegistry::Register<Gem>();
    engine::TypeRegistry::Register<Kicker>();
    engine::TypeRegistry::Register<Patrol>();
    engine::TypeRegistry::Register<Scaler>();
    engine::TypeRegistry::Register<Spin>();
    engine::TypeRegistry::Register<RisingText>();
    // Both gates take FormulaGate's fields through Inherit in their own Reflect.
    engine::TypeRegistry::Register<TallGate>();
    engine::TypeRegistry::Register<WeightGate>();
    engine::TypeRegistry::Register<Gameplay>();
    // A death stops a finish sequence under way; a body that already crossed the line has won.
    Player::OnDeath = [] {
        // Stop comes before Finished is read, so the caller gets the flag as it stands once the
        // sequence has been stopped.
        FinishLine::Stop();
        return FinishLine::Finished.Get();
    };
}
