#pragma once

#include <memory>

#include "platform/core/GameError.h"

namespace corvel {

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
// reference raises a GameError, which the engine turns into one error line.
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

    // The target, raising a GameError when it is gone.
    T& require() const {
        T* target = get();
        if (!target) throw GameError("missing reference");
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
