/*
 * Checks the state machine component: registering states under enum keys, changing between them
 * and executing the current one. States write their calls to one shared journal, so a test can
 * compare the order of exits and enters across states, while captured logs show what the machine
 * reports. Tests often clear the journal or start capturing late, so that only the calls under
 * test are seen.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "frame/GameStateBase.h"
#include "frame/StateManager.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {

enum class Mode { Idle, Run, Jump };
// Supplies the names that log messages show for a key, as in "Change state to: Idle"; the pointer
// argument only selects the enumeration.
inline engine::EnumNames<Mode> ReflectEnum(Mode*) {
    return {{"Idle", Mode::Idle}, {"Run", Mode::Run}, {"Jump", Mode::Jump}};
}
enum class Unnamed { A, B };  // no names: keys read as numbers

/// Writes each call, with the state's name, to a shared journal.
class Recorder : public State {
public:
    // The journal is held by reference, so all states append to the same list and their relative
    // order is kept.
    Recorder(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}
    void Enter(const std::any& data) override {
        journal_.push_back("enter " + name_);
        // The pointer form of any_cast gives null on another type instead of throwing, so a
        // missing owner or one that is not an int* leaves owner null.
        const auto* given = std::any_cast<int*>(&data);
        owner = given ? *given : nullptr;
    }
    void Exit() override { journal_.push_back("exit " + name_); }
    void Execute() override { journal_.push_back("execute " + name_); }
    int* owner = nullptr;

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

/// Enters through GameStateBase's Enter, whatever the owner is.
class Quiet : public GameStateBase {
public:
    // Enter is not overridden and so leaves no journal entry; only exit and execute are recorded.
    explicit Quiet(std::vector<std::string>& journal) : journal_(journal) {}
    void Exit() override { journal_.push_back("exit quiet"); }
    void Execute() override { journal_.push_back("execute quiet"); }

private:
    std::vector<std::string>& journal_;
};

struct StateManagerTest : ::testing::Test {
    // Creating the host needs a live world. Members are initialised in declaration order, so world
    // has to stay declared before machine.
    StateManagerTest() : machine(engine::GameObject::Create("Host")->AddComponent<StateManager>()) {}

    // Hands the state over to the machine and returns a plain pointer for comparisons. The pointer
    // is taken before the move, which empties the unique_ptr.
    Recorder* Add(Mode key, const std::string& name) {
        auto state = std::make_unique<Recorder>(name, journal);
        Recorder* raw = state.get();
        EXPECT_TRUE(machine->AddState(key, std::move(state)));
        return raw;
    }

    engine::World world;
    StateManager* machine;
    std::vector<std::string> journal;
};

TEST_F(StateManagerTest, ChangesExitTheCurrentStateAndEnterTheNextWithTheOwner) {
    int owner = 0;
    // The owner reaches Enter as the std::any given here, so its type must be exactly int* for
    // Recorder to find it.
    machine->Configure(&owner);
    Recorder* a = Add(Mode::Idle, "A");
    Recorder* b = Add(Mode::Run, "B");
    LogCapture log;

    machine->ChangeState(Mode::Idle);
    EXPECT_EQ(journal, (std::vector<std::string>{"enter A"})) << "the first change exits nothing";
    EXPECT_EQ(machine->LastState(), nullptr);
    EXPECT_EQ(a->owner, &owner);

    machine->ChangeState(Mode::Run);
    machine->ChangeState(Mode::Idle);
    EXPECT_EQ(journal, (std::vector<std::string>{"enter A", "exit A", "enter B", "exit B", "enter A"}));
    EXPECT_EQ(machine->CurrentState(), a);
    EXPECT_EQ(machine->LastState(), b);
    EXPECT_TRUE(machine->CurrentStateKey() == Mode::Idle);
    // Idle was entered first and third, Run once between them, hence 2 and 1.
    EXPECT_EQ(log.Count(LogLevel::Warning, "Change state to: Idle"), 2u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Change state to: Run"), 1u);

    journal.clear();
    machine->ChangeState(Mode::Idle);
    EXPECT_EQ(journal, (std::vector<std::string>{"exit A", "enter A"})) << "the current key again re-enters";
    // Re-entering counts as a full change, so the last state is now the same as the current one
    // and no longer B.
    EXPECT_EQ(machine->LastState(), a);
}

TEST_F(StateManagerTest, AnUnregisteredKeyLogsTheErrorAndChangesNothing) {
    Recorder* a = Add(Mode::Idle, "A");
    LogCapture log;
    machine->ChangeState(Mode::Idle);
    // Journal and log are emptied after the valid change, so what follows shows the refused call
    // alone.
    journal.clear();
    log.Clear();

    EXPECT_FALSE(machine->ChangeState(Mode::Jump));
    EXPECT_EQ(log.Count(LogLevel::Error, "State Jump selectionMode exist in state stack"), 1u);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(machine->CurrentState(), a);
    // Still null after one successful change: the refused one must not move the current state into
    // last.
    EXPECT_EQ(machine->LastState(), nullptr);
    EXPECT_TRUE(machine->CurrentStateKey() == Mode::Idle);
}

TEST_F(StateManagerTest, ADuplicateKeyOrANullStateIsRefusedAndTheFirstStateKept) {
    Add(Mode::Idle, "first");
    LogCapture log;
    // The refused state is named differently, so the journal below tells which of the two was
    // kept.
    EXPECT_FALSE(machine->AddState(Mode::Idle, std::make_unique<Recorder>("second", journal)));
    EXPECT_FALSE(machine->AddState(Mode::Run, nullptr));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Idle"));

    machine->ChangeState(Mode::Idle);
    EXPECT_EQ(journal, (std::vector<std::string>{"enter first"}));
    EXPECT_FALSE(machine->ChangeState(Mode::Run)) << "the refused null state was not registered";
}

TEST_F(StateManagerTest, UpdateExecuteRunsOnlyTheCurrentStateAndNothingBeforeTheFirstChange) {
    Add(Mode::Idle, "A");
    Add(Mode::Run, "B");
    LogCapture log;
    // With no current state this must be silent: no call, no log entry, and the key stays unset.
    machine->UpdateExecute();
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_FALSE(machine->CurrentStateKey().IsSet());

    machine->ChangeState(Mode::Run);
    journal.clear();
    machine->UpdateExecute();
    machine->UpdateExecute();
    EXPECT_EQ(journal, (std::vector<std::string>{"execute B", "execute B"}));
}

TEST_F(StateManagerTest, KeysOfDifferentEnumerationsAreDistinctAndUnnamedOnesReadAsNumbers) {
    Recorder* run = Add(Mode::Run, "run");  // Mode::Run and Unnamed::B are both 1
    auto quiet = std::make_unique<Quiet>(journal);
    Quiet* quietState = quiet.get();
    ASSERT_TRUE(machine->AddState(Unnamed::B, std::move(quiet)));
    // An owner that is no game object at all: GameStateBase's Enter must accept it, and the
    // Recorder entered later just gets a null owner.
    machine->Configure(std::string("any owner at all"));
    LogCapture log;

    machine->ChangeState(Unnamed::B);
    EXPECT_EQ(machine->CurrentState(), quietState);
    EXPECT_TRUE(machine->CurrentStateKey().Is<Unnamed>());
    EXPECT_EQ(machine->CurrentStateKey().As<Unnamed>(), Unnamed::B);
    // Both keys have the value 1, so only the enumeration's type can tell them apart.
    EXPECT_FALSE(machine->CurrentStateKey() == Mode::Run);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Change state to: 1"), 1u);

    machine->ChangeState(Mode::Run);
    EXPECT_EQ(machine->CurrentState(), run);
    // There is no "enter quiet", since Quiet inherits its Enter; its exit still comes before the
    // next enter.
    EXPECT_EQ(journal, (std::vector<std::string>{"exit quiet", "enter run"}));
    // A was never registered, and having no name it appears in the error as its number, 0.
    EXPECT_FALSE(machine->ChangeState(Unnamed::A));
    EXPECT_EQ(log.Count(LogLevel::Error, "State 0 selectionMode exist in state stack"), 1u);
}

}  // namespace
