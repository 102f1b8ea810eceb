#pragma once
// The template-keyed object pool: per object template a stack of inactive copies, reused before a new
// copy is made; every copy carries a PoolMember naming the pool it returns to.
//
//   GameObject* coin = SimplePool::Spawn(coinTemplate, position, engine::Quaternion::Identity());
//   ...
//   SimplePool::Despawn(coin);
//
// The table is class-level and belongs to one application run, i.e. one world: a new world (each test
// makes one) starts with an empty table, and SimplePool::Reset() empties it on demand. Copies are held
// as weak handles, so one destroyed elsewhere is skipped when its turn comes.

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/content/Template.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class SimplePool {
public:
    /// Room a pool starts with when Spawn makes it.
    static constexpr int DEFAULT_POOL_SIZE = 3;

    /// The copies of one template.
    class Pool : public std::enable_shared_from_this<Pool> {
    public:
        Pool(std::shared_ptr<const engine::Template> objectTemplate, int initialQty);

        /// Number given to the next new copy's name.
        int nextId = 1;
        /// Copies waiting to be reused; the top is the back.
        std::vector<engine::Handle<engine::GameObject>> inactive;
        /// What new copies are made from (kept alive by the pool).
        std::shared_ptr<const engine::Template> objectTemplate;

        /// The most recently despawned live copy, or a new one named "<root name> (<nextId>)", placed at
        /// `pos` / `rot` (world) and active; nullptr only when there is no world to make it in.
        engine::GameObject* Spawn(engine::Vector3 pos, engine::Quaternion rot);
        /// Deactivates `obj` and puts it on top of the stack; a copy already waiting there is left
        /// alone with a warning, so no copy is ever handed out twice.
        void Despawn(engine::GameObject* obj);
    };

    /// Marks a copy with the pool it came from. Weak: a pool forgotten by Reset (or a new world) reads
    /// as gone instead of dangling.
    class PoolMember : public engine::Component {
    public:
        std::weak_ptr<Pool> myPool;
        /// The copy is waiting on its pool's stack: set by Despawn, cleared by Spawn.
        bool waiting = false;

        static void Reflect(engine::TypeInfo<PoolMember>&) {}
    };

    /// Makes the pool of `objectTemplate` (room for `qty` copies) unless it has one; a null template is ignored.
    static void Init(const std::shared_ptr<const engine::Template>& objectTemplate, int qty);
    /// Fills the pool of `objectTemplate` with `qty` inactive copies (spawned at the origin, then despawned).
    static void Preload(const std::shared_ptr<const engine::Template>& objectTemplate, int qty);
    /// An active copy of `objectTemplate` at world position `pos` with rotation `rot`, reusing the most
    /// recently despawned one; nullptr, with an error line, for a null template.
    static engine::GameObject* Spawn(const std::shared_ptr<const engine::Template>& objectTemplate,
                                     engine::Vector3 pos, engine::Quaternion rot);
    /// Returns `obj` to its pool, or destroys it (with an info line) when it came from none. A second
    /// despawn without a spawn between is ignored with a warning.
    static void Despawn(engine::GameObject* obj);

    /// The pool of `objectTemplate`, or nullptr (tests, the developer overlay).
    static Pool* GetPool(const engine::Template* objectTemplate);
    /// Forgets every pool; copies already out are destroyed instead of pooled when despawned.
    static void Reset();

private:
    using Table = std::unordered_map<const engine::Template*, std::shared_ptr<Pool>>;
    static Table& Pools();
};
