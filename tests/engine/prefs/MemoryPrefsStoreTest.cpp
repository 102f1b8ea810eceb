/*
 * Checks the in-memory preferences store through its public calls: a key holds one value of one
 * type, and Dirty() tells whether something has changed since the last Save(). The type test runs
 * the nine ordered pairs of types through SetAs and ExpectOnly, which share the key "k" and the
 * same literals and so must be edited together. The dirty test fills a store, saves it to clear
 * the flag, runs one action and compares the flag.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/prefs/MemoryPrefsStore.h"

using engine::MemoryPrefsStore;

namespace {

enum class Type { String, Int, Float };

void SetAs(MemoryPrefsStore& store, Type type) {
    switch (type) {
        case Type::String: store.SetString("k", "text"); break;
        case Type::Int: store.SetInt("k", 7); break;
        case Type::Float: store.SetFloat("k", 2.5f); break;
    }
}

// What each getter reads for key "k": the stored value for its own type, the default otherwise.
void ExpectOnly(const MemoryPrefsStore& store, Type type) {
    EXPECT_TRUE(store.HasKey("k"));
    EXPECT_EQ(store.GetString("k", "def"), type == Type::String ? "text" : "def");
    EXPECT_EQ(store.GetInt("k", -1), type == Type::Int ? 7 : -1);
    EXPECT_EQ(store.GetFloat("k", -1.0f), type == Type::Float ? 2.5f : -1.0f);
}

}  // namespace

TEST(MemoryPrefsStore, ASetReplacesAValueOfAnyTypeAndOtherGettersReadTheDefault) {
    for (Type first : {Type::String, Type::Int, Type::Float}) {
        for (Type second : {Type::String, Type::Int, Type::Float}) {
            SCOPED_TRACE(testing::Message() << "first " << int(first) << ", then " << int(second));
            MemoryPrefsStore store;
            SetAs(store, first);
            ExpectOnly(store, first);
            SetAs(store, second);
            ExpectOnly(store, second);
            // One entry left shows that the second set replaced the first, rather than keeping a
            // value per type under the same key.
            EXPECT_EQ(store.Values().size(), 1u);
        }
    }
}

TEST(MemoryPrefsStore, MissingKeysReadTheDefault) {
    MemoryPrefsStore store;
    EXPECT_FALSE(store.HasKey("MusicOn"));
    EXPECT_EQ(store.GetInt("MusicOn", 1), 1);
    EXPECT_EQ(store.GetString("user.dat"), "");
    EXPECT_EQ(store.GetFloat("LevelListPosition"), 0.0f);
}

TEST(MemoryPrefsStore, OnlyRealChangesMakeItDirty) {
    struct Case {
        const char* name;
        std::function<void(MemoryPrefsStore&)> action;
        bool dirties;
    };
    // Each action meets a store that already holds i, s, f, nan and zero and has just been saved.
    // The NaN and -0 rows rule out a plain == in the setter: NaN == NaN is false, though no change
    // is expected, and -0.0f == 0.0f is true, though one is.
    const Case cases[] = {
        {"new key", [](MemoryPrefsStore& s) { s.SetInt("new", 1); }, true},
        {"same int", [](MemoryPrefsStore& s) { s.SetInt("i", 1); }, false},
        {"other int", [](MemoryPrefsStore& s) { s.SetInt("i", 2); }, true},
        {"same text", [](MemoryPrefsStore& s) { s.SetString("s", "a"); }, false},
        {"same float", [](MemoryPrefsStore& s) { s.SetFloat("f", 0.5f); }, false},
        {"same NaN", [](MemoryPrefsStore& s) { s.SetFloat("nan", std::nanf("")); }, false},
        {"-0 over +0", [](MemoryPrefsStore& s) { s.SetFloat("zero", -0.0f); }, true},
        {"same number, other type", [](MemoryPrefsStore& s) { s.SetFloat("i", 1.0f); }, true},
        {"delete present", [](MemoryPrefsStore& s) { s.DeleteKey("i"); }, true},
        {"delete missing", [](MemoryPrefsStore& s) { s.DeleteKey("nope"); }, false},
        {"delete all", [](MemoryPrefsStore& s) { s.DeleteAll(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPrefsStore store;
        EXPECT_FALSE(store.Dirty());
        store.SetInt("i", 1);
        store.SetString("s", "a");
        store.SetFloat("f", 0.5f);
        store.SetFloat("nan", std::nanf(""));
        store.SetFloat("zero", 0.0f);
        EXPECT_TRUE(store.Dirty());
        // Without this save the flag would still be set from the filling above, and the rows
        // expecting false could not pass.
        EXPECT_TRUE(store.Save());
        EXPECT_FALSE(store.Dirty());
        c.action(store);
        EXPECT_EQ(store.Dirty(), c.dirties);
    }
    // Deleting everything from a store that holds nothing is not a change.
    MemoryPrefsStore empty;
    empty.DeleteAll();
    EXPECT_FALSE(empty.Dirty());
}
