/*
 * Runs the game: owns the scene objects, calls component hooks in a fixed order each frame, and
 * drives delayed calls, coroutines, scene loads and saving. runFrame() does the timed work, then
 * endOfFrame() destroys marked objects and performs a requested load. Two counters keep cached
 * lists current: objectChanges_ for the live lists per class and runnableChanges_ for the update
 * lists, so a change to what those lists depend on has to move the counter. Callbacks may create,
 * hide or destroy things in the middle of a pass, which is why objects and routines are first
 * marked and only later erased.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "platform/store/Store.h"

namespace corvel {

namespace detail {
constinit thread_local Engine* currentEngine = nullptr;
void throwNoEngine() {
    throw GameError("no engine is running");
}
}  // namespace detail

namespace {
// Slack for comparing clocks built by adding up floating-point frame times: a moment missed by
// rounding alone counts as reached instead of waiting for another frame or step.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

// Engines on one thread can nest: the new one becomes current and remembers the one before it,
// which the destructor puts back. Nested engines must therefore go in the reverse order of their
// making.
Engine::Engine(std::uint32_t seed)
    : store_(std::make_unique<Store>([this](const std::string& line) { log_.info(line); })),
      random_(seed),
      previous_(detail::currentEngine) {
    detail::currentEngine = this;
}

std::size_t Engine::nextServiceSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

// Shutdown comes first because onDisable and onDestroy hooks run in it and may still use the
// services, the store and the current engine.
Engine::~Engine() {
    shutdown();
    services_.clear();
    store_.reset();
    if (detail::currentEngine == this) detail::currentEngine = previous_;
}

void Engine::reportFailure(const Component* owner, std::string_view operation,
                           std::string_view what) {
    const std::string who = owner ? owner->classInfo().name() : std::string("Engine");
    log_.error(who + "." + std::string(operation) + ": " + std::string(what));
}

// ---------------------------------------------------------------- scenes

void Engine::registerScene(const std::string& name, SceneBuilder builder) {
    scenes_[name] = std::move(builder);
}

bool Engine::hasScene(std::string_view name) const {
    return scenes_.find(name) != scenes_.end();
}

// Only records the request, so the running scene finishes its frame and endOfFrame() does the
// load. An unknown name throws here, at the caller, and a second request in the same frame
// replaces the first.
void Engine::loadScene(const std::string& name) {
    if (!hasScene(name)) throw GameError("no scene named \"" + name + "\"");
    pendingLoad_ = name;
}

void Engine::performLoad(const std::string& name) {
    pendingLoad_.reset();
    auto builder = scenes_.find(name);
    if (builder == scenes_.end()) return;
    store_->flush();
    for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->beforeSceneLoad();

    // Everything goes but the objects kept across loads (and their children).
    for (auto& object : objects_) {
        const GameObject* root = object.get();
        while (root->parent()) root = root->parent();
        // Only the flag of the topmost ancestor counts, so a tree is kept or dropped as a whole.
        if (!root->survivesLoads_) object->destroyRequested_ = true;
    }
    ++objectChanges_;
    destroyPending_ = true;
    destroyMarked();
    // Templates belong to the scene that made them.
    templates_.clear();

    activeScene_ = name;
    sceneStartClock_ = gameClock_;
    sceneFrames_ = 0;
    // Dropped objects have left the list by now, so whatever lies from this index on belongs to
    // the new scene.
    const std::size_t firstNew = objects_.size();
    // While this is set, registerComponent() and activationChanged() send no hooks, so no
    // component wakes before the whole scene stands.
    building_ = true;
    try {
        builder->second(*this);
    } catch (...) {
        // A builder that throws does not undo its work: the objects it made so far stay and are
        // woken below.
        log_.error("scene " + name + ": " + describeFailure(std::current_exception()));
    }
    building_ = false;
    // Wake then enable everything shown, all before anything starts.
    for (std::size_t i = firstNew; i < objects_.size(); ++i) {
        GameObject& object = *objects_[i];
        if (!object.destroyRequested_ && object.activeInHierarchy_) wake(object);
    }
}

// ---------------------------------------------------------------- objects

GameObject* Engine::adopt(std::unique_ptr<GameObject> object) {
    ++objectChanges_;
    GameObject* raw = object.get();
    raw->sceneOrder_ = ++objectsMade_;
    if (raw->isTemplate_) {
        templates_.push_back(std::move(object));
    } else {
        objects_.push_back(std::move(object));
    }
    return raw;
}

GameObject* Engine::createObject(const std::string& name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(*this, name);
    object->isTemplate_ = parent && parent->isTemplate_;
    object->activeInHierarchy_ = !object->isTemplate_;
    GameObject* raw = adopt(std::move(object));
    if (parent) raw->transform_.setParent(&parent->transform_, false);
    return raw;
}

GameObject* Engine::createTemplate(const std::string& name) {
    auto object = std::make_unique<GameObject>(*this, name);
    object->isTemplate_ = true;
    object->activeInHierarchy_ = false;
    return adopt(std::move(object));
}

GameObject* Engine::copyTree(const GameObject& source, GameObject* parent) {
    auto object = std::make_unique<GameObject>(*this, source.name_);
    object->tag_ = source.tag_;
    object->activeSelf_ = source.activeSelf_;
    // Held inactive while it is put together, so a component registered on it does not wake yet;
    // wakeTree() wakes the finished copy.
    object->activeInHierarchy_ = false;
    object->transform_.localPosition_ = source.transform_.localPosition_;
    object->transform_.localRotation_ = source.transform_.localRotation();
    object->transform_.localScale_ = source.transform_.localScale_;
    GameObject* raw = adopt(std::move(object));
    if (parent) {
        raw->transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&raw->transform_);
        raw->transform_.markTreeChanged();
    }
    for (const auto& component : source.components_) {
        if (component->destroyed_) continue;
        // Component's copy constructor carries over only the enabled switch, so the hook flags are
        // passed along, while the wake and start flags and the count of pending calls begin
        // afresh.
        raw->attach(component->classInfo().clone(*component), component->hooks_);
    }
    for (const Transform* child : source.transform_.children_) copyTree(child->gameObject(), raw);
    return raw;
}

GameObject* Engine::instantiate(const GameObject& source, Transform* parent) {
    return instantiateAt(source, parent, nullptr, nullptr);
}

GameObject* Engine::instantiate(const GameObject& source, const Vector3& position,
                                const Quaternion& rotation, Transform* parent) {
    return instantiateAt(source, parent, &position, &rotation);
}

// The copy goes under its parent, takes the world pose when one is given, and only then wakes.
GameObject* Engine::instantiateAt(const GameObject& source, Transform* parent,
                                  const Vector3* position, const Quaternion* rotation) {
    GameObject* copy = copyTree(source, nullptr);
    if (parent) {
        copy->transform_.parent_ = parent;
        parent->children_.push_back(&copy->transform_);
        copy->transform_.markTreeChanged();
    }
    if (position) copy->transform_.setPosition(*position);
    if (rotation) copy->transform_.setRotation(*rotation);
    wakeTree(*copy);
    return copy;
}

// A freshly copied tree: work out what is shown and, outside a scene build, wake it at once.
void Engine::wakeTree(GameObject& root) {
    activationChanged(root);
}

// Marks the object and everything below it; the destruction itself waits for endOfFrame(). Until
// then its components still get their updates, but findObject() and liveComponents() already leave
// it out. Null and templates are ignored.
void Engine::destroy(GameObject* object) {
    if (!object || object->isTemplate_) return;
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->destroyRequested_ = true;
        for (Transform* child : o->transform_.children_) stack.push_back(&child->gameObject());
    }
    ++objectChanges_;
    destroyPending_ = true;
}

void Engine::dontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    if (object->parent()) object->setParent(nullptr);
    object->survivesLoads_ = true;
}

GameObject* Engine::findObject(std::string_view name) const {
    for (const auto& o : objects_)
        if (!o->destroyRequested_ && o->name_ == name) return o.get();
    return nullptr;
}

// Rebuilds the kept list only when objectChanges_ has moved since it was made. Components that are
// disabled or on hidden objects are included; those destroyed or marked for it are not, nor are
// those on templates, which registerComponent() does not list. The caller gets a copy, so it may
// create or destroy objects while going through it.
std::vector<Component*> Engine::liveComponents(const ClassInfo& info) const {
    // Hints and checks ask for the same class every frame while nothing joins or goes.
    LiveList& kept = liveLists_[&info];
    if (kept.changes == objectChanges_ + 1) return kept.components;
    kept.components.clear();
    if (auto it = byClass_.find(&info); it != byClass_.end())
        for (Component* c : it->second.components)
            if (!c->destroyed_ && !c->gameObject_->destroyRequested_) kept.components.push_back(c);
    // Stored one above, so that a list never made (changes 0) is never taken as current.
    kept.changes = objectChanges_ + 1;
    return kept.components;
}

// Files a joining component in its class's list at its object's place in scene order (at the
// end, unless it joins an object made before others of its class).
void Engine::listByClass(Component& component) {
    ClassList& list = byClass_[&component.classInfo()];
    // Several C++ types can share one class record. The first type is remembered, and once a
    // different one joins, mixed is set and a later match does not clear it.
    const std::type_info& type = typeid(component);
    if (!list.type)
        list.type = &type;
    else if (*list.type != type)
        list.mixed = true;
    std::vector<Component*>& members = list.components;
    const std::uint64_t order = component.gameObject_->sceneOrder_;
    if (members.empty() || members.back()->gameObject_->sceneOrder_ <= order) {
        members.push_back(&component);
        return;
    }
    // The upper bound keeps components of the same object in joining order: with scene orders 3, 7
    // and 9 listed, a newcomer of order 7 goes after the 7 and before the 9.
    const auto at = std::upper_bound(
        members.begin(), members.end(), order,
        [](std::uint64_t o, const Component* c) { return o < c->gameObject_->sceneOrder_; });
    members.insert(at, &component);
}

// A template's component joins no list, so it is neither updated nor found. During a scene build,
// or on a hidden object, the component is listed but not woken; that is left to wake(). Otherwise
// it wakes at once, and its state is checked again before onEnable because awake() may have
// disabled or hidden it.
void Engine::registerComponent(Component& component) {
    ++objectChanges_;
    GameObject& owner = *component.gameObject_;
    if (owner.isTemplate_) return;
    listByClass(component);
    if (component.hooks_ & kHookUpdate) updaters_.all.push_back(&component);
    if (component.hooks_ & kHookFixedUpdate) fixedUpdaters_.all.push_back(&component);
    if (component.hooks_ & kHookLateUpdate) lateUpdaters_.all.push_back(&component);
    if ((component.hooks_ & kUpdateHooks) != 0) runnableChanged();
    if (!building_ && owner.activeInHierarchy_) {
        component.awoken_ = true;
        guarded(&component, "awake", [&] { component.awake(); });
        if (component.enabled_ && owner.activeInHierarchy_ && !component.destroyed_)
            notifyEnabled(component);
    }
}

// ---------------------------------------------------------------- activation

void Engine::activationChanged(GameObject& root) {
    // First the states of the whole tree are updated, then the hooks go out, so a callback that
    // asks about another object in the tree sees the new state. Disabling comes before waking.
    std::vector<GameObject*> shown;
    std::vector<GameObject*> hidden;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        const GameObject* p = o->parent();
        const bool now = !o->isTemplate_ && o->activeSelf_ && (!p || p->activeInHierarchy_);
        if (now != o->activeInHierarchy_) {
            o->activeInHierarchy_ = now;
            (now ? shown : hidden).push_back(o);
        }
        // Children are visited after their parent so they see its new state.
        const auto& children = o->transform_.children_;
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
    if (!shown.empty() || !hidden.empty()) runnableChanged();
    // The states are right by now; performLoad() sends the hooks once the scene is built.
    if (building_) return;
    for (GameObject* o : hidden) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.enableNotified_) notifyDisabled(c);
        }
    }
    // Routines stop for good when their object is hidden; showing it again does not resume them.
    if (!hidden.empty()) stopRoutinesOfHidden();
    for (GameObject* o : shown)
        if (o->activeInHierarchy_) wake(*o);
}

// Sends each component its awake and then its onEnable before going on to the next one. The flags
// make repeated calls harmless: awake() is sent once, and onEnable only if it is not already in
// force. Components are reached by index because a hook may add more to the object and move the
// array.
void Engine::wake(GameObject& object) {
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.destroyed_) continue;
        if (!c.awoken_) {
            c.awoken_ = true;
            guarded(&c, "awake", [&] { c.awake(); });
        }
        if (c.enabled_ && !c.enableNotified_ && object.activeInHierarchy_ && !c.destroyed_)
            notifyEnabled(c);
    }
}

// The flag is set before the hook, so a component that switches itself off inside onEnable still
// gets the matching onDisable. One that has not started is queued for runStarts(), which checks
// again whether it may start.
void Engine::notifyEnabled(Component& component) {
    component.enableNotified_ = true;
    guarded(&component, "onEnable", [&] { component.onEnable(); });
    if (!component.started_) pendingStarts_.emplace_back(&component);
}

void Engine::notifyDisabled(Component& component) {
    component.enableNotified_ = false;
    guarded(&component, "onDisable", [&] { component.onDisable(); });
}

// ---------------------------------------------------------------- delayed calls and routines

void Engine::invoke(Component& owner, std::string_view op, double seconds) {
    const ClassInfo::Operation* operation = owner.classInfo().findOperation(op);
    if (!operation || !operation->call || operation->arity != 0) {
        throw GameError("class " + owner.classInfo().name() + " has no operation named " +
                        std::string(op));
    }
    // A negative delay counts as zero: asked for -2 seconds at clock 10, the call is due at 10 and
    // runs in the next runDelayedCalls().
    DelayedCall call{Ref<Component>(&owner), std::string(op), gameClock_ + std::max(0.0, seconds),
                     callOrder_++};
    // Kept in the order the calls run: by the moment they come due, and calls due at the same
    // moment in the order they were scheduled, whichever objects scheduled them.
    auto at = std::upper_bound(delayedCalls_.begin(), delayedCalls_.end(), call,
                               [](const DelayedCall& a, const DelayedCall& b) {
                                   return a.due != b.due ? a.due < b.due : a.order < b.order;
                               });
    delayedCalls_.insert(at, std::move(call));
    // Has to match the entries in delayedCalls_, because isInvoking() and cancelInvoke() give up
    // at once on zero.
    ++owner.pendingCalls_;
}

void Engine::cancelInvoke(const Component& owner, std::optional<std::string_view> op) {
    if (owner.pendingCalls_ == 0) return;
    owner.pendingCalls_ -=
        static_cast<std::uint32_t>(std::erase_if(delayedCalls_, [&](const DelayedCall& call) {
            return call.owner.get() == &owner && (!op || call.op == *op);
        }));
}

bool Engine::isInvoking(const Component& owner, std::string_view op) const {
    if (owner.pendingCalls_ == 0) return false;
    return std::any_of(delayedCalls_.begin(), delayedCalls_.end(), [&](const DelayedCall& call) {
        // The name first: comparing it is cheaper than asking whether the owner still lives.
        return call.op == op && call.owner.get() == &owner;
    });
}

bool Engine::anyInvoking(std::string_view op) const {
    return std::any_of(delayedCalls_.begin(), delayedCalls_.end(), [&](const DelayedCall& call) {
        return call.op == op && call.owner.get() != nullptr;
    });
}

// Due calls are moved out of the list before the first one runs, because an operation may schedule
// others and so change delayedCalls_. One scheduled from here with no delay therefore waits for
// the next frame.
void Engine::runDelayedCalls() {
    std::vector<DelayedCall> due;
    auto end = delayedCalls_.begin();
    while (end != delayedCalls_.end() && end->due <= gameClock_ + kTimeEpsilon) ++end;
    due.assign(std::make_move_iterator(delayedCalls_.begin()), std::make_move_iterator(end));
    delayedCalls_.erase(delayedCalls_.begin(), end);
    for (DelayedCall& call : due) {
        Component* owner = call.owner.get();
        if (!owner) continue;
        --owner->pendingCalls_;
        if (owner->destroyed_) continue;
        const ClassInfo::Operation* operation = owner->classInfo().findOperation(call.op);
        if (!operation || !operation->call) continue;
        guarded(owner, call.op, [&] { operation->call(*owner, Arg{}); });
    }
}

// An empty routine is ignored, but a hidden or destroyed owner throws. The slot takes over the
// coroutine handle and is listed before the first resume, because resumeRoutine() looks it up
// again by that handle afterwards.
void Engine::startRoutine(Component& owner, Routine routine, std::string_view name) {
    if (!routine.valid()) return;
    if (!owner.gameObject_->activeInHierarchy_ || owner.destroyed_) {
        throw GameError("routine " + std::string(name) + " cannot start on a hidden object");
    }
    RoutineSlot slot;
    slot.handle = routine.release();
    slot.owner = Ref<Component>(&owner);
    slot.name = std::string(name);
    routines_.push_back(std::move(slot));
    resumeRoutine(routines_.back());
}

void Engine::resumeRoutine(RoutineSlot& slotRef) {
    // The routine may start others (the list grows) or hide its own object; work on the handle.
    Routine::Handle handle = slotRef.handle;
    Ref<Component> owner = slotRef.owner;
    std::string name = slotRef.name;
    // Cleared so that a suspension that sets no wait reads as None, which below becomes a wait for
    // the next frame.
    handle.promise().wait = {};
    handle.resume();
    // Find the slot again: the list may have moved.
    auto it = std::find_if(routines_.begin(), routines_.end(),
                           [&](const RoutineSlot& s) { return s.handle == handle; });
    if (it == routines_.end()) return;
    RoutineSlot& slot = *it;
    if (handle.done()) {
        if (auto failure = handle.promise().failure) {
            reportFailure(owner.get(), name, describeFailure(failure));
        }
        // Only marked here: runRoutines() may be walking the list by index, and the handle is
        // destroyed in a later sweep.
        slot.dead = true;
        return;
    }
    slot.wait = handle.promise().wait;
    // Keeps a one-frame wait from ending in the frame it began: begun in frame 5, even before that
    // frame's routine pass, it is ready in frame 6.
    slot.frame = frame_;
    slot.due = gameClock_ + slot.wait.seconds;
    if (slot.wait.kind == RoutineWait::Kind::None) slot.wait.kind = RoutineWait::Kind::NextFrame;
    if (!owner.alive() || !owner->gameObject_->activeInHierarchy_) slot.dead = true;
}

void Engine::runRoutines(bool oneFrameWaits) {
    // Routines started during the pass lie beyond this count; they have already run to their first
    // wait in startRoutine(). Slots are erased only after the loop, so the indices hold while
    // routines resume, and each handle is destroyed just before its slot goes.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count && i < routines_.size(); ++i) {
        RoutineSlot& slot = routines_[i];
        if (slot.dead) continue;
        Component* owner = slot.owner.get();
        if (!owner || owner->destroyed_ || !owner->gameObject_->activeInHierarchy_) {
            slot.dead = true;
            continue;
        }
        const bool ready =
            oneFrameWaits ? slot.wait.kind == RoutineWait::Kind::NextFrame && frame_ > slot.frame
                          : slot.wait.kind == RoutineWait::Kind::Seconds &&
                                gameClock_ + kTimeEpsilon >= slot.due;
        if (ready) resumeRoutine(slot);
    }
    std::erase_if(routines_, [](RoutineSlot& slot) {
        if (slot.dead && slot.handle) slot.handle.destroy();
        return slot.dead;
    });
}

// Only marks the slots, so a routine may stop its own component's routines while it runs;
// destroying a coroutine that is not suspended is undefined behaviour.
void Engine::stopRoutines(const Component& owner) {
    for (RoutineSlot& slot : routines_)
        if (slot.owner.get() == &owner) slot.dead = true;
}

void Engine::stopRoutinesOfHidden() {
    for (RoutineSlot& slot : routines_) {
        Component* owner = slot.owner.get();
        if (!owner || !owner->gameObject_->activeInHierarchy_) slot.dead = true;
    }
}

std::size_t Engine::runningRoutines() const {
    return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(),
                                                  [](const RoutineSlot& s) { return !s.dead; }));
}

// ---------------------------------------------------------------- the frame

void Engine::runFrame(double unscaledDelta) {
    ++frame_;
    unscaledDelta_ = std::max(0.0, unscaledDelta);
    unscaledClock_ += unscaledDelta_;

    runStarts();

    // Scaling comes before the cap. With timeScale_ at 0 the advance is 0: no fixed step falls due
    // and the game clock stands still, yet update, lateUpdate and the services still run.
    const double advance = std::min(unscaledDelta_ * timeScale_, kMaxFrameAdvance);
    deltaTime_ = advance;
    gameClock_ += advance;
    accumulator_ += advance;
    runFixedSteps();

    runUpdates(updaters_, "update", [](Component& c) { c.update(); });
    runRoutines(true);
    runDelayedCalls();
    runRoutines(false);
    runUpdates(lateUpdaters_, "lateUpdate", [](Component& c) { c.lateUpdate(); });
    for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->frameUpdate(unscaledDelta_);

    endOfFrame();
}

void Engine::runStarts() {
    // Objects made inside a start start in the same pass.
    while (!pendingStarts_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(pendingStarts_);
        for (const Ref<Component>& ref : batch) {
            Component* c = ref.get();
            // A component disabled or hidden before its turn just leaves the queue;
            // notifyEnabled() queues it again when it is next enabled. Toggling can queue it
            // twice, and started_ stops the second start.
            if (!c || c->started_ || c->destroyed_ || !c->enabled_ ||
                !c->gameObject_->activeInHierarchy_)
                continue;
            c->started_ = true;
            if ((c->hooks_ & kUpdateHooks) != 0) runnableChanged();
            guarded(c, "start", [&] { c->start(); });
        }
    }
}

void Engine::runFixedSteps() {
    // Runs whole steps and keeps the rest for later frames: if the step were 0.02 and 0.05 had
    // built up, two steps would run and 0.01 would stay.
    while (accumulator_ + kTimeEpsilon >= kFixedStep) {
        accumulator_ -= kFixedStep;
        inFixedStep_ = true;
        runUpdates(fixedUpdaters_, "fixedUpdate", [](Component& c) { c.fixedUpdate(); });
        // A service made by a callback of the step joins at the next step.
        const std::size_t serviceCount = services_.size();
        for (std::size_t i = 0; i < serviceCount; ++i) services_[i]->fixedStep(kFixedStep);
        inFixedStep_ = false;
    }
    if (accumulator_ < 0.0) accumulator_ = 0.0;
}

bool Engine::runs(const Component& c) {
    return c.started_ && c.enabled_ && !c.destroyed_ && !c.updatesPaused_ &&
           c.gameObject_->activeInHierarchy_;
}

// Keeps the first from entries of live, which the pass has already called, and refills the rest
// from positions start to end of all. If live holds positions 0, 2 and 5 and the callback at 2
// changes something, from is 2 and start is 3: 0 and 2 stay, and everything after 2 is judged
// again.
void Engine::relist(UpdateList& list, std::size_t from, std::size_t start, std::size_t end) {
    list.live.resize(from);
    for (std::size_t i = start; i < end; ++i)
        if (runs(*list.all[i])) list.live.push_back({list.all[i], i});
}

// Calls hook on every component of the list that runs, in the order they joined. One that
// starts to run during the pass (enabled or shown by a callback) and comes later in the order is
// called in this pass too, one that stops is not, and one that joins waits for the next pass:
// after any callback that changed what runs, the rest of the pass is listed again.
template <class Hook>
void Engine::runUpdates(UpdateList& list, const char* name, Hook hook) {
    // Positions in all stay valid through the pass: callbacks only append to it, and erasing waits
    // for compactLists().
    const std::size_t count = list.all.size();
    if (list.listed != runnableChanges_) {
        relist(list, 0, 0, count);
        list.listed = runnableChanges_;
    }
    std::uint64_t seen = runnableChanges_;
    for (std::size_t i = 0; i < list.live.size(); ++i) {
        Component* c = list.live[i].component;
        guarded(c, name, [&] { hook(*c); });
        if (runnableChanges_ != seen) {
            seen = runnableChanges_;
            relist(list, i + 1, list.live[i].at + 1, count);
            // Only the rest of the list is current now: the next pass lists it whole.
            list.listed = 0;
        }
    }
}

// Destroys every marked object; destruction callbacks may mark more.
void Engine::destroyMarked() {
    while (destroyPending_) {
        destroyPending_ = false;
        // Only the topmost marked object of each tree is taken, since destroyNow() goes through
        // everything below it; taking the children too would destroy them twice.
        std::vector<GameObject*> doomed;
        for (auto& object : objects_)
            if (object->destroyRequested_ &&
                !(object->parent() && object->parent()->destroyRequested_))
                doomed.push_back(object.get());
        for (GameObject* root : doomed) destroyNow(*root);
        compactLists();
    }
}

void Engine::endOfFrame() {
    destroyMarked();
    if (pendingLoad_) {
        // performLoad clears the request first: it gets a name of its own, not a reference into
        // the request it is about to destroy.
        const std::string name = *pendingLoad_;
        performLoad(name);
    } else {
        ++sceneFrames_;
    }
    // The store saves at most once a second of the game's clock and of the real one: a run
    // faster than real time (the headless runner) does not write to the disk a thousand times
    // a second, and a run slower than it still writes no more than once a second of play.
    const double realSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - made_).count();
    store_->tick(std::min(unscaledClock_, realSeconds));
}

// Disables and destroys a tree whose objects are all marked; memory goes in compactLists().
void Engine::destroyNow(GameObject& root) {
    std::vector<GameObject*> tree;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        tree.push_back(o);
        const auto& children = o->transform_.children_;
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
    // Every onDisable in the tree runs before the first onDestroy, and destroyed_ is set only
    // after both passes, so no hook finds a neighbour in the tree already ended by this call.
    for (GameObject* o : tree)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.enableNotified_) notifyDisabled(c);
        }
    for (GameObject* o : tree)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.awoken_ && !c.destroyed_) guarded(&c, "onDestroy", [&] { c.onDestroy(); });
        }
    for (GameObject* o : tree) {
        for (auto& c : o->components_) {
            c->destroyed_ = true;
            c->endLife();
        }
        o->activeInHierarchy_ = false;
        o->endLife();
    }
    runnableChanged();
    // The parent may live on, and its list of children must not keep a pointer to memory that
    // compactLists() frees. Links inside the tree can stay, as its objects go together.
    if (Transform* parent = root.transform_.parent_) {
        auto& siblings = parent->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &root.transform_),
                       siblings.end());
        root.transform_.parent_ = nullptr;
        root.transform_.markTreeChanged();
    }
    listsDirty_ = true;
}

// Takes destroyed components out of the engine's lists and then frees the objects. The order
// matters: the tests read destroyed_ from the components themselves, so objects_ has to come last.
void Engine::compactLists() {
    if (!listsDirty_) return;
    listsDirty_ = false;
    auto gone = [](Component* c) { return c->destroyed_; };
    std::erase_if(updaters_.all, gone);
    std::erase_if(fixedUpdaters_.all, gone);
    std::erase_if(lateUpdaters_.all, gone);
    runnableChanged();
    for (RoutineSlot& slot : routines_)
        if (!slot.owner.alive()) slot.dead = true;
    std::erase_if(routines_, [](RoutineSlot& slot) {
        if (slot.dead && slot.handle) slot.handle.destroy();
        return slot.dead;
    });
    std::erase_if(delayedCalls_, [](const DelayedCall& call) { return !call.owner.alive(); });
    for (auto& [info, list] : byClass_) std::erase_if(list.components, gone);
    std::erase_if(objects_,
                  [](const std::unique_ptr<GameObject>& o) { return o->destroyRequested_; });
}

void Engine::requestQuit() {
    quitRequested_ = true;
    store_->flush();
}

// Does its work once, so the destructor may call it after an earlier shutdown. The store closes
// last, when the hooks of the destroyed objects have had their chance to write to it. Templates go
// without hooks, as they were never woken.
void Engine::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    pendingLoad_.reset();
    for (auto& object : objects_) object->destroyRequested_ = true;
    ++objectChanges_;
    destroyPending_ = !objects_.empty();
    destroyMarked();
    // No sweep follows, so the coroutines are destroyed by hand, in live and dead slots alike; a
    // handle destroyed earlier has already left the list with its slot.
    for (RoutineSlot& slot : routines_)
        if (slot.handle) slot.handle.destroy();
    routines_.clear();
    delayedCalls_.clear();
    templates_.clear();
    store_->close();
}

}  // namespace corvel
