/*
 * Tracks the reader's place as one growing string: each Enter appends a step and returns a Scope
 * that cuts the string back to its old length, so scopes must end innermost first.
 */
#include "engine/content/ReadContext.h"

#include <nlohmann/json.hpp>

namespace engine {

ReadContext::Scope ReadContext::Enter(std::string_view key) {
    size_t length = pointer_.size();
    pointer_ += '/';
    // JSON pointer escaping, so a key holding '/' still names one step.
    for (char c : key) {
        // '~' is escaped too, or a key "~1" would read as '/': "a/b~1" becomes "a~1b~01".
        if (c == '~')
            pointer_ += "~0";
        else if (c == '/')
            pointer_ += "~1";
        else
            pointer_ += c;
    }
    return Scope(*this, length);
}

ReadContext::Scope ReadContext::Enter(size_t index) {
    size_t length = pointer_.size();
    pointer_ += '/';
    pointer_ += std::to_string(index);
    return Scope(*this, length);
}

bool ReadContext::CheckKeys(const JsonValue& object, std::initializer_list<std::string_view> allowed) {
    if (!strict_ || !object.is_object()) return true;
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (std::string_view key : allowed) known = known || it.key() == key;
        if (!known) {
            // Entered before failing, so the pointer names the key itself.
            auto scope = Enter(it.key());
            return Fail("unknown key '" + it.key() + "'");
        }
    }
    return true;
}

bool ReadContext::Fail(std::string_view message) {
    // Failures reported later, while callers unwind, must not replace the first.
    if (failed_) return false;
    failed_ = true;
    error_ = pointer_.empty() ? std::string(message) : pointer_ + ": " + std::string(message);
    return false;
}

}  // namespace engine
