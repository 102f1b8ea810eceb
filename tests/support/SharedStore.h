#pragma once
// One preferences store that several worlds open in turn, as runs of the game open the same save
// file: each world owns its store, so a test of "the next start" hands each new world a view of this.
//
//   test::SharedStore disk;
//   { engine::World run;  disk.Open(); ... }   // the first start saves
//   engine::World next;   disk.Open();         // the next one reads what it saved

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/PrefsStore.h"

namespace test {

class SharedStore {
public:
    explicit SharedStore(std::shared_ptr<engine::PrefsStore> disk = std::make_shared<engine::MemoryPrefsStore>())
        : disk_(std::move(disk)) {}

    /// Makes the current world's store a view of this one.
    void Open() const { engine::Prefs::SetStore(std::make_unique<View>(disk_)); }
    engine::PrefsStore& Disk() const { return *disk_; }

private:
    class View : public engine::PrefsStore {
    public:
        explicit View(std::shared_ptr<engine::PrefsStore> disk) : disk_(std::move(disk)) {}
        std::string GetString(std::string_view key, std::string_view fallback) const override {
            return disk_->GetString(key, fallback);
        }
        int32_t GetInt(std::string_view key, int32_t fallback) const override { return disk_->GetInt(key, fallback); }
        float GetFloat(std::string_view key, float fallback) const override { return disk_->GetFloat(key, fallback); }
        void SetString(std::string_view key, std::string_view value) override { disk_->SetString(key, value); }
        void SetInt(std::string_view key, int32_t value) override { disk_->SetInt(key, value); }
        void SetFloat(std::string_view key, float value) override { disk_->SetFloat(key, value); }
        bool HasKey(std::string_view key) const override { return disk_->HasKey(key); }
        void DeleteKey(std::string_view key) override { disk_->DeleteKey(key); }
        void DeleteAll() override { disk_->DeleteAll(); }
        bool Save() override { return disk_->Save(); }
        bool Dirty() const override { return disk_->Dirty(); }

    private:
        std::shared_ptr<engine::PrefsStore> disk_;
    };

    std::shared_ptr<engine::PrefsStore> disk_;
};

}  // namespace test
