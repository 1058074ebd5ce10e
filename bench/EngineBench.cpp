#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"

using namespace corvel;

namespace {

// A prop that does a little work every frame, like a spinner or a mover.
class Ticker : public Component {
    CORVEL_COMPONENT(Ticker)

  public:
    float angle = 0.0f;
    void update() override { angle += 1.0f; }
};

// An object that takes no part in the frame.
class Idle : public Component {
    CORVEL_COMPONENT(Idle)
};

}  // namespace

// One frame of a scene of 1,000 objects, each with one updating component. Target: at most 20 us.
static void BM_EngineFrameOf1000UpdatingObjects(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 1000; ++i) engine.createObject("prop")->addComponent<Ticker>();
    for (int i = 0; i < 1000; ++i) engine.createObject("static")->addComponent<Idle>();
    engine.runFrame(1.0 / 60.0);
    for (auto _ : state) engine.runFrame(1.0 / 60.0);
}
BENCHMARK(BM_EngineFrameOf1000UpdatingObjects)->Unit(benchmark::kMicrosecond);
