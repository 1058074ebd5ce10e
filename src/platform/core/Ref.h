#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/GameError.h"

namespace corvel {

namespace detail {
// The text of the error for an absent handle stored at `where`: it names the inspectable field
// that holds it ("GameManager.musicOn", "GameManager.levels[3]") when a live component of the
// current engine, or a class's static field, holds it there.
std::string missingReferenceText(const void* where);
}  // namespace detail

// Raises the GameError of a missing reference, naming the field it should have come from.
[[noreturn]] inline void throwMissingReference(std::string_view field) {
    throw GameError("missing reference " + std::string(field));
}

// The proof that a scene object or component still exists. Handles watch it without owning it.
struct LifeToken {};

// Base of everything a liveness-checked handle can point at.
class Object {
  public:
    Object() : life_(std::make_shared<LifeToken>()) {}
    Object(const Object&) : life_(std::make_shared<LifeToken>()) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    // A handle-side view of this object's life.
    std::weak_ptr<LifeToken> lifeToken() const { return life_; }
    // True until the object is destroyed.
    bool alive() const { return life_ != nullptr; }

  protected:
    // Ends the object's life: every handle to it reads absent from now on.
    void endLife() { life_.reset(); }

  private:
    std::shared_ptr<LifeToken> life_;
};

// A liveness-checked reference to a scene object or component. It reads as absent once its target
// is destroyed, its scene unloaded or its engine gone, and it never dangles. Using an absent
// reference raises a GameError naming the field that holds it, which the engine turns into one
// error line.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) life_ = target->lifeToken();
    }
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    // The target, or nullptr when it is gone.
    T* get() const { return (ptr_ && !life_.expired()) ? ptr_ : nullptr; }
    bool alive() const { return get() != nullptr; }
    explicit operator bool() const { return alive(); }

    T* operator->() const { return &require(); }
    T& operator*() const { return require(); }

    // The target, raising a GameError when it is gone. The error names the inspectable field that
    // holds this handle; a handle kept elsewhere names its field with require(field).
    T& require() const {
        T* target = get();
        if (!target) throw GameError(detail::missingReferenceText(this));
        return *target;
    }
    T& require(std::string_view field) const {
        T* target = get();
        if (!target) throwMissingReference(field);
        return *target;
    }

    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<LifeToken> life_;
};

}  // namespace corvel
