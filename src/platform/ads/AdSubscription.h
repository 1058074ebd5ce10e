#pragma once

#include <memory>

namespace corvel {

// An owned subscription to one of the ad service's events. The listener stays registered while
// the handle lives; destroying or resetting the handle removes it. Kept as a member of the
// subscribing component, it can never outlive its owner, and it stays safe if the service goes
// first.
class AdSubscription {
  public:
    AdSubscription() = default;
    // The service hands out handles over the flag it checks before each delivery.
    explicit AdSubscription(std::weak_ptr<bool> subscribed) : subscribed_(std::move(subscribed)) {}
    // A copy carries no subscription: a copied component (a template's copy) subscribes for
    // itself when it is enabled, and never takes over the original's listener.
    AdSubscription(const AdSubscription&) noexcept {}
    AdSubscription& operator=(const AdSubscription& other) noexcept {
        if (this != &other) reset();
        return *this;
    }
    AdSubscription(AdSubscription&& other) noexcept : subscribed_(std::move(other.subscribed_)) {
        other.subscribed_.reset();
    }
    AdSubscription& operator=(AdSubscription&& other) noexcept {
        if (this != &other) {
            reset();
            subscribed_ = std::move(other.subscribed_);
            other.subscribed_.reset();
        }
        return *this;
    }
    ~AdSubscription() { reset(); }

    // Unsubscribes now; the listener gets no further event.
    void reset() {
        if (auto flag = subscribed_.lock()) *flag = false;
        subscribed_.reset();
    }
    // True while the listener is registered with a live service.
    bool active() const {
        auto flag = subscribed_.lock();
        return flag && *flag;
    }

  private:
    std::weak_ptr<bool> subscribed_;
};

}  // namespace corvel
