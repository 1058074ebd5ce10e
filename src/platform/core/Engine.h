#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Logger.h"
#include "platform/core/Routine.h"
#include "platform/core/Service.h"

namespace corvel {

class Store;
class Engine;

namespace detail {
// The engine the facades talk to on this thread (Engine::current()). Read inline: the facades
// ask for it many times a frame.
extern constinit thread_local Engine* currentEngine;
[[noreturn]] void throwNoEngine();
}  // namespace detail

// Builds the objects of one scene.
using SceneBuilder = std::function<void(Engine&)>;

// One run of the game: the scenes, the clock, the objects, the physics world, the preference
// store, the log and the platform services. Game code reaches it through the static facades
// (Time, SceneManager, PreferenceStore, Log, Random, Application; Cursor on the input service),
// bound to the current engine.
class Engine {
  public:
    // The fixed physics step and the cap on one frame's advance, in seconds of game time.
    static constexpr double kFixedStep = 0.02;
    static constexpr double kMaxFrameAdvance = 1.0 / 3.0;

    explicit Engine(std::uint32_t seed = 1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the facades talk to: the most recently made one that still lives.
    static Engine* current() { return detail::currentEngine; }
    // The current engine, raising a GameError when there is none.
    static Engine& require() {
        if (!detail::currentEngine) detail::throwNoEngine();
        return *detail::currentEngine;
    }

    // --- scenes ---
    void registerScene(const std::string& name, SceneBuilder builder);
    bool hasScene(std::string_view name) const;
    // Requests a load; it happens at the end of the frame. Unknown names raise a GameError.
    void loadScene(const std::string& name);
    const std::string& activeSceneName() const { return activeScene_; }
    bool loadPending() const { return pendingLoad_.has_value(); }
    // Frames that have completed since the active scene was built.
    std::uint64_t sceneFrames() const { return sceneFrames_; }

    // --- objects ---
    // A new object of the current scene, shown, under parent when given.
    GameObject* createObject(const std::string& name, GameObject* parent = nullptr);
    // A template: an object outside every scene that is only ever copied.
    GameObject* createTemplate(const std::string& name);
    // A copy of source (and its children) as a child of parent, keeping source's local pose.
    GameObject* instantiate(const GameObject& source, Transform* parent = nullptr);
    // A copy placed at a world position and rotation, under parent when given.
    GameObject* instantiate(const GameObject& source, const Vector3& position,
                            const Quaternion& rotation, Transform* parent = nullptr);
    // Destroys the object and its children at the end of the frame.
    void destroy(GameObject* object);
    // Keeps the object (a root) alive across scene loads.
    void dontDestroyOnLoad(GameObject* object);
    // Every live object of the loaded scenes, in scene order (creation order).
    template <class F>
    void forEachObject(F&& visit) const {
        for (const auto& o : objects_)
            if (!o->destroyRequested_) visit(*o);
    }
    // Goes up whenever an object or a component joins the scenes or an object is marked for
    // destroying: a list built from forEachObject is current while this stays the same.
    std::uint64_t objectChanges() const { return objectChanges_; }
    // Goes up whenever an object is put under another parent.
    std::uint64_t parentChanges() const { return parentChanges_; }
    // The first live object with that name, shown or hidden.
    GameObject* findObject(std::string_view name) const;
    // Live components of a class, in scene order, on shown and hidden objects alike.
    std::vector<Component*> liveComponents(const ClassInfo& info) const;
    // The first component of type T in scene order; by default only on shown objects. Looks only
    // at the lists of the classes that are a T (byClass_), never at every object of the town.
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        const GameObject* best = nullptr;
        auto& known = isA_[std::type_index(typeid(T))];
        for (const auto& [info, list] : byClass_) {
            if (list.components.empty()) continue;
            if (!list.mixed) {
                auto it = known.find(info);
                if (it == known.end())
                    it = known.emplace(info, dynamic_cast<T*>(list.components.front()) != nullptr)
                             .first;
                if (!it->second) continue;
            }
            for (Component* c : list.components) {
                const GameObject& o = *c->gameObject_;
                // Members stand in scene order: nothing later in this list comes first.
                if (best && o.sceneOrder_ >= best->sceneOrder_) break;
                if (c->destroyed_ || o.destroyRequested_ ||
                    (!includeInactive && !o.activeInHierarchy()))
                    continue;
                if (list.mixed && !dynamic_cast<T*>(c)) continue;
                best = &o;
                break;
            }
        }
        // The earliest object holding one; its first T.
        return best ? best->template getComponent<T>() : nullptr;
    }

    // The first component of type T, shown or hidden, for a T a scene holds one of: kept in last
    // and searched for again only once that one is gone or being destroyed. Per-frame code finds
    // it this way for nothing.
    template <class T>
    T* findKeptObjectOfType(Ref<T>& last) const {
        T* found = last.get();
        if (!found || found->gameObject().destroyRequested()) {
            last = findObjectOfType<T>(true);
            found = last.get();
        }
        return found;
    }

    // Every live T (or a class derived from it), shown or hidden, in the order the objects' trees
    // are drawn: roots in scene order, each tree depth first, parents before their children. Kept
    // until an object or a component comes or goes or an object changes parent, so a frame that
    // asks for the interface's widgets does not walk every object of the town to find them.
    template <class T>
    std::vector<T*> componentsInTreeOrder() const {
        KeptTree& kept = keptTrees_[std::type_index(typeid(T))];
        if (kept.changes != objectChanges_ + parentChanges_ + 1) {
            kept.components.clear();
            for (const auto& o : objects_)
                if (!o->destroyRequested_ && !o->parent()) collectInTree<T>(*o, kept.components);
            kept.changes = objectChanges_ + parentChanges_ + 1;
        }
        std::vector<T*> out;
        out.reserve(kept.components.size());
        for (Component* c : kept.components) out.push_back(static_cast<T*>(c));
        return out;
    }

    // --- time ---
    // Runs one frame of unscaledDelta seconds of real time.
    void runFrame(double unscaledDelta);
    double timeScale() const { return timeScale_; }
    void setTimeScale(double scale) { timeScale_ = scale < 0.0 ? 0.0 : scale; }
    // The current frame's game-time advance (the fixed step inside a fixed update).
    double deltaTime() const { return inFixedStep_ ? kFixedStep : deltaTime_; }
    double unscaledDeltaTime() const { return unscaledDelta_; }
    // Game time since the run started, and since the active scene loaded.
    double gameClock() const { return gameClock_; }
    double sceneTime() const { return gameClock_ - sceneStartClock_; }
    double unscaledClock() const { return unscaledClock_; }
    std::uint64_t frameCount() const { return frame_; }

    // --- delayed calls and routines ---
    void invoke(Component& owner, std::string_view op, double seconds);
    void cancelInvoke(const Component& owner, std::optional<std::string_view> op);
    bool isInvoking(const Component& owner, std::string_view op) const;
    // Whether a delayed call of op waits for any live component: when none does, asking each of
    // a score of components whether it has one can be left out.
    bool anyInvoking(std::string_view op) const;
    void startRoutine(Component& owner, Routine routine, std::string_view name);
    void stopRoutines(const Component& owner);
    std::size_t runningRoutines() const;

    // --- services ---
    Logger& log() { return log_; }
    Store& store() { return *store_; }
    std::mt19937& random() { return random_; }

    // The platform service of type S, made on first use. Found by the type's own number, so
    // the many calls a frame makes cost an index, not a search by the type's name.
    template <class S>
    S& service() {
        if (S* found = findService<S>()) return *found;
        services_.push_back(std::make_unique<S>(*this));
        const std::size_t slot = serviceSlot<S>();
        if (serviceSlots_.size() <= slot) serviceSlots_.resize(slot + 1, 0);
        serviceSlots_[slot] = services_.size();
        return static_cast<S&>(*services_.back());
    }
    template <class S>
    S* findService() const {
        const std::size_t slot = serviceSlot<S>();
        if (slot >= serviceSlots_.size() || serviceSlots_[slot] == 0) return nullptr;
        return static_cast<S*>(services_[serviceSlots_[slot] - 1].get());
    }

    // Runs f as the engine runs a game callback: whatever is thrown inside (a GameError, another
    // exception, or a throw of something that is not an exception) is logged as
    // "error: Class.operation: what" and stops only that callback.
    template <class F>
    bool guarded(const Component* owner, std::string_view operation, F&& f) {
        try {
            f();
            return true;
        } catch (...) {
            reportFailure(owner, operation, describeFailure(std::current_exception()));
            return false;
        }
    }
    void reportFailure(const Component* owner, std::string_view operation, std::string_view what);

    // Asks the front end to end the game (the player quit): the store is made durable at once,
    // and the front end ends the run when it next looks.
    void requestQuit();
    bool quitRequested() const { return quitRequested_; }

    // Ends the run: every object is destroyed and the store flushed.
    void shutdown();

  private:
    friend class GameObject;
    friend class Component;

    struct DelayedCall {
        Ref<Component> owner;
        std::string op;
        double due;
        std::uint64_t order;
    };
    struct RoutineSlot {
        Routine::Handle handle;
        Ref<Component> owner;
        std::string name;
        RoutineWait wait;
        double due = 0.0;
        std::uint64_t frame = 0;
        bool dead = false;
    };

    GameObject* adopt(std::unique_ptr<GameObject> object);
    void registerComponent(Component& component);
    void activationChanged(GameObject& root);
    void wake(GameObject& object);
    void notifyEnabled(Component& component);
    void notifyDisabled(Component& component);
    void stopRoutinesOfHidden();
    GameObject* copyTree(const GameObject& source, GameObject* parent);
    GameObject* instantiateAt(const GameObject& source, Transform* parent, const Vector3* position,
                              const Quaternion* rotation);
    void wakeTree(GameObject& root);

    // The components of one update hook: all of them in the order they joined, and those that
    // run now (started, enabled, not destroyed, on a shown object, updates not paused), each with
    // its place in all. The running list is made again only after something changed what runs
    // (runnableChanges_), so a frame calls the components that work and looks at no other.
    struct UpdateList {
        struct Entry {
            Component* component;
            std::size_t at;
        };
        std::vector<Component*> all;
        std::vector<Entry> live;
        std::uint64_t listed = 0;  // runnableChanges_ when live was made whole (0: never)
    };
    // Something changed which components run their updates.
    void runnableChanged() { ++runnableChanges_; }
    static bool runs(const Component& c);
    // Lists in live, from its place from on, the components of all[start, end) that run now.
    static void relist(UpdateList& list, std::size_t from, std::size_t start, std::size_t end);

    void runStarts();
    void runFixedSteps();
    template <class Hook>
    void runUpdates(UpdateList& list, const char* name, Hook hook);
    void runDelayedCalls();
    void runRoutines(bool oneFrameWaits);
    void resumeRoutine(RoutineSlot& slot);
    void endOfFrame();
    void destroyMarked();
    void destroyNow(GameObject& object);
    void performLoad(const std::string& name);
    void compactLists();

    Logger log_;
    std::unique_ptr<Store> store_;
    std::mt19937 random_;
    std::vector<std::unique_ptr<Service>> services_;
    // By a service type's number (serviceSlot), its place in services_ plus one; 0 for none.
    std::vector<std::size_t> serviceSlots_;
    // A number of its own for each service type, the same in every engine of the run.
    static std::size_t nextServiceSlot();
    template <class S>
    static std::size_t serviceSlot() {
        static const std::size_t slot = nextServiceSlot();
        return slot;
    }

    std::map<std::string, SceneBuilder, std::less<>> scenes_;
    std::string activeScene_;
    std::optional<std::string> pendingLoad_;
    std::uint64_t sceneFrames_ = 0;
    bool building_ = false;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<GameObject>> templates_;
    UpdateList updaters_;
    UpdateList fixedUpdaters_;
    UpdateList lateUpdaters_;
    // Goes up whenever a component starts, is enabled or disabled, pauses or resumes its updates,
    // joins or is destroyed, or an object is shown or hidden: what the update lists' running parts
    // follow.
    std::uint64_t runnableChanges_ = 1;
    std::vector<Ref<Component>> pendingStarts_;
    std::vector<DelayedCall> delayedCalls_;
    std::vector<RoutineSlot> routines_;
    std::uint64_t callOrder_ = 0;
    bool destroyPending_ = false;
    bool listsDirty_ = false;
    std::uint64_t objectChanges_ = 0;
    std::uint64_t objectsMade_ = 0;  // numbers the objects in scene order
    // Goes up whenever an object is put under another parent.
    std::uint64_t parentChanges_ = 0;
    // componentsInTreeOrder's last answers by type; like the live lists, stored one above the
    // count they saw, so an answer never made is never taken as current.
    struct KeptTree {
        std::uint64_t changes = 0;
        std::vector<Component*> components;
    };
    mutable std::unordered_map<std::type_index, KeptTree> keptTrees_;
    // The live components of each class (by their exact class), in scene order, with those
    // marked for destroying until the lists are compacted. Filled as components join, so a
    // search by class looks only at that class's members, never at every object of the town.
    struct ClassList {
        std::vector<Component*> components;
        // The one dynamic type of every member, or null once members of two types share the
        // class (a type deriving from a component without its own class information).
        const std::type_info* type = nullptr;
        bool mixed = false;
    };
    std::unordered_map<const ClassInfo*, ClassList> byClass_;
    // Whether the members of an unmixed class are a T, by T and class, worked out once.
    mutable std::unordered_map<std::type_index, std::unordered_map<const ClassInfo*, bool>> isA_;
    void listByClass(Component& component);

    template <class T>
    static void collectInTree(const GameObject& object, std::vector<Component*>& out) {
        for (const auto& c : object.components())
            if (!c->destroyed_ && dynamic_cast<T*>(c.get())) out.push_back(c.get());
        for (const Transform* child : object.transform().children())
            collectInTree<T>(child->gameObject(), out);
    }
    // liveComponents' last answers by class, current while objectChanges_ is as they saw it.
    struct LiveList {
        std::uint64_t changes = 0;
        std::vector<Component*> components;
    };
    mutable std::unordered_map<const ClassInfo*, LiveList> liveLists_;

    // When the engine was made, on the real clock (what paces the store's saving besides the
    // game's own clock).
    std::chrono::steady_clock::time_point made_ = std::chrono::steady_clock::now();
    double timeScale_ = 1.0;
    double deltaTime_ = 0.0;
    double unscaledDelta_ = 0.0;
    double gameClock_ = 0.0;
    double sceneStartClock_ = 0.0;
    double unscaledClock_ = 0.0;
    double accumulator_ = 0.0;
    std::uint64_t frame_ = 0;
    bool inFixedStep_ = false;
    bool quitRequested_ = false;
    bool shutDown_ = false;

    Engine* previous_ = nullptr;
};

}  // namespace corvel
