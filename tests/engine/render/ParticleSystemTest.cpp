// The particle simulation, without GL: Simulate is driven by hand, the frame only where the renderer's
// absence is the point (a headless run).

#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// 1/60 has no exact float value, so times summed from frames are only near their round numbers.
constexpr float FRAME = 1.0f / 60.0f;

// The world is built anew for each test. Particles move only when a test calls Simulate, so each
// test decides how many steps pass and how long they are.
struct ParticleSystemTest : ::testing::Test {
    /// An emitter that does not start by itself, on an object at `position`.
    static ParticleSystem* Add(Vector3 position = {}) {
        GameObject* go = GameObject::Create("Emitter");
        go->GetTransform()->SetPosition(position);
        auto* emitter = go->AddComponent<ParticleSystem>();
        emitter->playOnAwake = false;
        // The flag above can be cleared only once the component exists, so Stop ends any play that
        // adding it may have begun.
        emitter->Stop();
        return emitter;
    }

    // Steps this emitter alone, without running a world frame.
    static void Run(ParticleSystem& emitter, int frames, float step = FRAME) {
        for (int i = 0; i < frames; ++i) emitter.Simulate(step);
    }

    test::TestWorld world;
};

TEST_F(ParticleSystemTest, ABurstComesOutAtOnceAndEachParticleLivesItsLifetime) {
    ParticleSystem* emitter = Add({3, 2, 1});
    emitter->burst = 12;
    emitter->lifetime = 0.5f;
    emitter->duration = 0.1f;
    emitter->Play();
    // The step that emits particles neither ages nor moves them, so they are still exactly at the
    // emitter when checked, and their lifetime counts from the next step.
    emitter->Simulate(FRAME);
    ASSERT_EQ(emitter->GetParticleCount(), 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(emitter->GetParticle(i).position, (Vector3{3, 2, 1}));
    // 0.5 s is 30 frames: alive on the 29th after the one that emitted them, gone on the 30th.
    Run(*emitter, 29);
    EXPECT_EQ(emitter->GetParticleCount(), 12);
    Run(*emitter, 1);
    EXPECT_EQ(emitter->GetParticleCount(), 0);
    // The 0.1 s play ended long before, so with the last particle gone nothing keeps the emitter
    // alive.
    EXPECT_FALSE(emitter->IsAlive());
}

TEST_F(ParticleSystemTest, ARateEmitsRateTimesDurationWhateverTheFrames) {
    struct Case {
        float rate, duration, step;
        int frames, expected;
    };
    // Expected is rate × the part of the duration that has been played: 7 × 2 = 14, or 10 × 0.5 =
    // 5 half-way. In the last case the play ends inside the 39th step (0.494 to 0.507 s), and only
    // the part up to 0.5 s may emit: 30 × 0.5 = 15.
    const Case cases[] = {
        {10, 1, FRAME, 60, 10},       // exact at the end of the play
        {10, 1, FRAME, 90, 10},       // nothing after it
        {10, 1, FRAME, 30, 5},        // half-way
        {7, 2, 0.1f, 20, 14},         // long frames
        {30, 0.5f, 0.013f, 100, 15},  // frames that do not divide the play
    };
    for (const Case& c : cases) {
        ParticleSystem* emitter = Add();
        emitter->rate = c.rate;
        emitter->duration = c.duration;
        // Longer than any case runs, so no particle dies and the live count equals the number
        // emitted. The cap is also far above the largest expected count.
        emitter->lifetime = 100;
        emitter->maxParticles = 1000;
        emitter->Play();
        Run(*emitter, c.frames, c.step);
        EXPECT_EQ(emitter->GetParticleCount(), c.expected) << c.rate << "/s for " << c.duration << " s";
    }
}

TEST_F(ParticleSystemTest, ALoopRepeatsItsBurstAndStopEndsEmissionButNotTheParticles) {
    ParticleSystem* emitter = Add();
    emitter->burst = 3;
    emitter->loop = true;
    emitter->duration = 0.5f;
    emitter->lifetime = 100;
    emitter->Play();
    // Sixty frames make 1.0 s, and the 61st lets the third play's burst come out: 3 × 3 = 9.
    Run(*emitter, 61);  // plays starting at 0, 0.5 and 1.0 s
    EXPECT_EQ(emitter->GetParticleCount(), 9);
    emitter->Stop();
    Run(*emitter, 60);
    EXPECT_EQ(emitter->GetParticleCount(), 9);
    // A stopped emitter counts as alive while it still has particles.
    EXPECT_TRUE(emitter->IsAlive());
}

TEST_F(ParticleSystemTest, GravityAndSpeedMoveAParticleAsIntegratedEachFrame) {
    ParticleSystem* emitter = Add();
    emitter->burst = 1;
    emitter->speed = 4;
    emitter->spreadAngle = 0;  // straight up
    emitter->gravity = 10;
    emitter->lifetime = 10;
    emitter->Play();
    // Only emits the particle, so the 30 steps after it are the ones the loop below repeats.
    emitter->Simulate(FRAME);
    Run(*emitter, 30);
    // Semi-implicit Euler: v_n = 4 − 10 n dt, y_n = Σ v_k dt.
    float v = 4, y = 0;
    // The velocity changes before the position, as in the engine. The other order would end about
    // 10 × (1/60) × 0.5 = 0.083 higher, far outside the tolerance. The closed form gives 2 - 1.25
    // = 0.75, and these steps end about 0.04 below it, hence the wider tolerance there.
    for (int n = 0; n < 30; ++n) {
        v -= 10 * FRAME;
        y += v * FRAME;
    }
    const Particle& p = emitter->GetParticle(0);
    EXPECT_NEAR(p.velocity.y, v, 1e-4f);
    EXPECT_NEAR(p.position.y, y, 1e-4f);
    EXPECT_FLOAT_EQ(p.position.x, 0);
    // Against the closed form too, so a wrong sign or a missed dt cannot hide in both.
    EXPECT_NEAR(p.position.y, 4 * 0.5f - 0.5f * 10 * 0.25f, 0.05f);
}

TEST_F(ParticleSystemTest, SizeAndColourGoFromStartToEndOverTheLife) {
    ParticleSystem* emitter = Add();
    emitter->burst = 1;
    emitter->lifetime = 1;
    emitter->startSize = 0.4f;
    emitter->endSize = 0.0f;
    emitter->startColor = {1, 0, 0, 1};
    emitter->endColor = {0, 0, 1, 0};
    emitter->Play();
    emitter->Simulate(FRAME);
    // A reference into the emitter's storage, so after the next step it shows the same particle,
    // older.
    const Particle& p = emitter->GetParticle(0);
    EXPECT_FLOAT_EQ(emitter->SizeOf(p), 0.4f);
    EXPECT_EQ(emitter->ColorOf(p), (Color{1, 0, 0, 1}));
    // A quarter of the 1 s life: size 0.4 × 0.75 = 0.3, red falls from 1 to 0.75, blue rises from
    // 0 to 0.25 and alpha falls to 0.75.
    emitter->Simulate(0.25f);
    EXPECT_NEAR(emitter->SizeOf(p), 0.3f, 1e-6f);
    const Color quarter = emitter->ColorOf(p);
    EXPECT_NEAR(quarter.r, 0.75f, 1e-6f);
    EXPECT_NEAR(quarter.b, 0.25f, 1e-6f);
    EXPECT_NEAR(quarter.a, 0.75f, 1e-6f);
}

TEST_F(ParticleSystemTest, DirectionsStayInTheConeAndSpeedsAndLifetimesInTheirRandomShare) {
    // The angle runs from the axis to the rim: 0 is straight up, 90 a half sphere and 180 every
    // direction. Values on both sides of 90 matter because the cosine changes sign there.
    for (float angle : {0.0f, 20.0f, 89.0f, 90.0f, 135.0f, 180.0f}) {
        ParticleSystem* emitter = Add();
        emitter->maxParticles = 500;
        emitter->burst = 500;
        emitter->spreadAngle = angle;
        emitter->speed = 2;
        // The random share is only taken off, never added: speeds run from 2 × 0.5 = 1 to 2, and
        // lifetimes from 10 × 0.7 = 7 to 10.
        emitter->speedRandom = 0.5f;
        emitter->lifetime = 10;
        emitter->lifetimeRandom = 0.3f;
        emitter->Play();
        // A step of zero length still emits the burst, and the velocities are as they were thrown.
        emitter->Simulate(0);
        const float minCos = std::cos(angle * 3.14159265f / 180.0f);
        float lowestY = 1;
        for (int i = 0; i < emitter->GetParticleCount(); ++i) {
            const Particle& p = emitter->GetParticle(i);
            const float s = p.velocity.Magnitude();
            ASSERT_GE(s, 1.0f - 1e-5f) << angle;
            ASSERT_LE(s, 2.0f + 1e-5f) << angle;
            // The velocity's y over its length is the cosine of its angle from straight up. It
            // shrinks as the angle grows, so staying inside the cone means staying at or above the
            // rim's cosine.
            ASSERT_GE(p.velocity.y / s, minCos - 1e-4f) << angle;
            ASSERT_GE(p.lifetime, 7.0f - 1e-4f);
            ASSERT_LE(p.lifetime, 10.0f);
            lowestY = std::min(lowestY, p.velocity.y / s);
        }
        // The cone is filled to its rim, not just near its axis.
        if (angle > 0) {
            EXPECT_LT(lowestY, minCos + 0.1f) << angle;
        }
    }
}

TEST_F(ParticleSystemTest, TheSameSeedsGiveTheSameParticlesAndTheEngineStreamIsUntouched) {
    // Resets the engine's random stream to runSeed, then runs a new emitter for ten frames and
    // returns its particles' positions in storage order. The positions must depend on both seeds,
    // and on nothing left over from earlier calls.
    auto positions = [&](int seed, uint32_t runSeed) {
        Random::InitState(runSeed);
        ParticleSystem* emitter = Add();
        emitter->seed = seed;
        emitter->burst = 20;
        emitter->speed = 3;
        emitter->speedRandom = 0.5f;
        emitter->spreadAngle = 60;
        emitter->radius = 0.5f;
        emitter->gravity = 5;
        emitter->Play();
        Run(*emitter, 10);
        std::vector<Vector3> out;
        for (int i = 0; i < emitter->GetParticleCount(); ++i) out.push_back(emitter->GetParticle(i).position);
        return out;
    };
    const std::vector<Vector3> first = positions(7, 100);
    EXPECT_EQ(positions(7, 100), first);
    EXPECT_NE(positions(8, 100), first);
    EXPECT_NE(positions(7, 101), first);

    Random::InitState(42);
    // Taken just after seeding with 42. The call below seeds with 42 again, so the states can
    // match afterwards only if the emitter took no number from the engine's stream.
    const Random::State before = Random::GetState();
    positions(7, 42);
    EXPECT_EQ(Random::GetState(), before);
    // The stream is shared by the whole process, so it is put back for the tests that run later.
    Random::InitState(Random::DEFAULT_SEED);
}

TEST_F(ParticleSystemTest, TheStorageIsCappedAndMadeOnceSoASteadyEmitterNeverGrowsIt) {
    ParticleSystem* emitter = Add();
    // Storage is not made until a simulation needs it, so an emitter that never runs costs none.
    EXPECT_EQ(emitter->GetCapacity(), 0u);
    emitter->maxParticles = 16;
    emitter->rate = 100;
    emitter->loop = true;
    emitter->lifetime = 0.3f;
    emitter->Play();
    emitter->Simulate(FRAME);
    const size_t capacity = emitter->GetCapacity();
    EXPECT_EQ(capacity, 16u);
    // Emit past the cap: the extra are dropped, the storage stays.
    emitter->Emit(1000);
    // Ten seconds, over thirty lifetimes of 0.3 s. The rate would keep 100 × 0.3 = 30 particles
    // alive, so the cap of 16 is reached again and again while slots are freed and reused.
    Run(*emitter, 600);
    EXPECT_LE(emitter->GetParticleCount(), 16);
    EXPECT_EQ(emitter->GetCapacity(), capacity);
    // The same address a second later shows the block was not reallocated, which an equal capacity
    // alone would not prove.
    const Particle* storage = &emitter->GetParticle(0);
    Run(*emitter, 60);
    EXPECT_EQ(&emitter->GetParticle(0), storage);
}

TEST_F(ParticleSystemTest, EmitQueuesForTheNextSimulationPlayOrNoPlay) {
    ParticleSystem* emitter = Add();
    emitter->Emit(5);
    EXPECT_EQ(emitter->GetParticleCount(), 0);
    // The queued particles come out although the emitter is not playing: Emit does not start a
    // play.
    emitter->Simulate(FRAME);
    EXPECT_EQ(emitter->GetParticleCount(), 5);
    EXPECT_FALSE(emitter->IsPlaying());
    emitter->Clear();
    EXPECT_EQ(emitter->GetParticleCount(), 0);
    EXPECT_FALSE(emitter->IsAlive());
    // Asking for more than the storage holds, however much, fills it and no more.
    emitter->maxParticles = 8;
    emitter->Emit(3);
    // Added to the 3 already queued, this would overflow a plain int sum, so the queue has to
    // limit its total.
    emitter->Emit(std::numeric_limits<int>::max());
    emitter->Simulate(FRAME);
    EXPECT_EQ(emitter->GetParticleCount(), 8);
}

TEST_F(ParticleSystemTest, WorldParticlesStayWhereThrownAndLocalOnesMoveWithTheObject) {
    for (ParticleSpace space : {ParticleSpace::World, ParticleSpace::Local}) {
        ParticleSystem* emitter = Add({5, 0, 0});
        Transform* transform = emitter->GetTransform();
        transform->SetRotation(Quaternion::Euler(0, 0, 90));  // the object's up is the world's −x
        emitter->simulationSpace = space;
        emitter->burst = 1;
        emitter->spreadAngle = 0;
        emitter->speed = 1;
        emitter->gravity = 2;
        emitter->lifetime = 10;
        emitter->Play();
        // Emits the particle in place. The single half-second step after it then moves it: gravity
        // gives a speed of 2 × 0.5 = 1 downwards, and so a fall of 1 × 0.5 = 0.5.
        emitter->Simulate(0);
        Run(*emitter, 1, 0.5f);
        const Particle& p = emitter->GetParticle(0);
        if (space == ParticleSpace::World) {
            // Thrown along the object's up (world −x) from its place, pulled down the world's −y.
            EXPECT_NEAR(p.position.x, 5 - 0.5f, 1e-5f);
            EXPECT_NEAR(p.position.y, -2 * 0.5f * 0.5f, 1e-5f);
        } else {
            // Along the object's own +y; the world's down is its −x once turned.
            EXPECT_NEAR(p.position.y, 0.5f, 1e-5f);
            EXPECT_NEAR(p.position.x, -2 * 0.5f * 0.5f, 1e-5f);
        }
        // Moving the object afterwards moves only the local particle in the world.
        const Vector3 before = p.position;
        transform->SetPosition({0, 10, 0});
        emitter->Simulate(0);
        // The stored numbers stay the same in both spaces. A local particle's position is relative
        // to the object, so it follows the object without being rewritten.
        EXPECT_EQ(emitter->GetParticle(0).position, before);
    }
}

TEST_F(ParticleSystemTest, WithoutARendererPlayingSimulatesNothingAndMakesNoStorage) {
    // A headless run: no renderer in the world, so the frame never reaches the emitter.
    GameObject* go = GameObject::Create("Burst");
    auto* emitter = go->AddComponent<ParticleSystem>();
    emitter->burst = 30;
    emitter->rate = 50;
    emitter->loop = true;
    // Switching the object off and on makes it play with the fields just set.
    go->SetActive(false);
    go->SetActive(true);  // plays on enable
    EXPECT_TRUE(emitter->IsPlaying());
    emitter->Emit(10);
    // Two seconds of frames. The burst, the rate and the queued Emit would all have made particles
    // by then if the frame simulated the emitter.
    for (int i = 0; i < 120; ++i) world.Frame(FRAME);
    EXPECT_EQ(emitter->GetParticleCount(), 0);
    EXPECT_EQ(emitter->GetCapacity(), 0u);
}

TEST_F(ParticleSystemTest, ContentSetsEveryFieldAndBadValuesFailNamingThePath) {
    // Wraps a JSON object of fields in a template with one ParticleSystem. The path is the same
    // every time, so the error checks below can look for it.
    auto parse = [](const std::string& fields) {
        return Template::Parse("Fx/Burst", R"({"name": "Burst", "components": [{"type": "ParticleSystem", "fields": )" +
                                               fields + "}]}",
                               "Fx/Burst.json");
    };
    auto full = parse(R"({"playOnAwake": false, "loop": true, "duration": 2, "burst": 5, "rate": 3,
        "maxParticles": 40, "lifetime": 0.7, "lifetimeRandom": 0.2, "speed": 6, "speedRandom": 0.3,
        "spreadAngle": 45, "radius": 0.1, "startSize": 0.5, "endSize": 0.05, "startColor": [1, 0, 0, 1],
        "endColor": [0, 1, 0, 0.5], "gravity": -2, "simulationSpace": "Local", "seed": 9,
        "material": {"color": [1, 1, 0], "unlit": true, "transparent": true}})");
    ASSERT_TRUE(full);
    GameObject* go = full->Instantiate();
    auto* e = go->GetComponent<ParticleSystem>();
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->playOnAwake);
    // Here the flag comes from the content, so it holds from the start and no Stop is needed.
    EXPECT_FALSE(e->IsPlaying());
    EXPECT_TRUE(e->loop);
    EXPECT_FLOAT_EQ(e->duration, 2);
    EXPECT_EQ(e->burst, 5);
    EXPECT_FLOAT_EQ(e->rate, 3);
    EXPECT_EQ(e->maxParticles, 40);
    EXPECT_FLOAT_EQ(e->lifetime, 0.7f);
    EXPECT_FLOAT_EQ(e->lifetimeRandom, 0.2f);
    EXPECT_FLOAT_EQ(e->speed, 6);
    EXPECT_FLOAT_EQ(e->speedRandom, 0.3f);
    EXPECT_FLOAT_EQ(e->spreadAngle, 45);
    EXPECT_FLOAT_EQ(e->radius, 0.1f);
    EXPECT_FLOAT_EQ(e->startSize, 0.5f);
    EXPECT_FLOAT_EQ(e->endSize, 0.05f);
    EXPECT_EQ(e->startColor, (Color{1, 0, 0, 1}));
    EXPECT_EQ(e->endColor, (Color{0, 1, 0, 0.5f}));
    EXPECT_FLOAT_EQ(e->gravity, -2);
    EXPECT_EQ(e->simulationSpace, ParticleSpace::Local);
    EXPECT_EQ(e->seed, 9);
    ASSERT_TRUE(e->material);
    EXPECT_TRUE(e->material->unlit);
    // A material given in content is drawn with as it is, not copied.
    EXPECT_EQ(e->GetDrawMaterial(), e->material);

    struct Bad {
        const char* fields;
        const char* mentions;
    };
    // Besides single values out of range, the list has an unknown enum name, a burst that is valid
    // alone but exceeds its own maxParticles, a value of the wrong type and a misspelt field name.
    const Bad bad[] = {
        {R"({"maxParticles": 0})", "maxParticles"},
        {R"({"maxParticles": 100000})", "maxParticles"},
        {R"({"lifetime": 0})", "lifetime"},
        {R"({"spreadAngle": 200})", "spreadAngle"},
        {R"({"lifetimeRandom": 1.5})", "lifetimeRandom"},
        {R"({"startSize": -1})", "startSize"},
        {R"({"simulationSpace": "Screen"})", "simulationSpace"},
        {R"({"burst": 50, "maxParticles": 10})", "raise maxParticles"},
        {R"({"burst": "many"})", "burst"},
        {R"({"sped": 3})", "sped"},
    };
    for (const Bad& b : bad) {
        LogCapture capture;
        auto parsed = parse(b.fields);
        // A bad value may be reported while parsing or only when the object is made, so both
        // happen under the capture. Parse can return null, in which case there is nothing to
        // instantiate.
        if (parsed) parsed->Instantiate();
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "Fx/Burst.json")) << b.fields;
        EXPECT_TRUE(capture.Contains(LogLevel::Error, b.mentions)) << b.fields;
    }
}

}  // namespace
