// The frame loop: component steps in order, routines and their waits, guarded calls,
// deferred scene loads and destruction.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "support/EngineFixture.h"

namespace {
using engine::Engine;

std::vector<std::string>* gTrace = nullptr;

class Probe : public engine::Component {
  SONARIS_COMPONENT(Probe)
 public:
  std::string id;
  bool throwInUpdate = false;
  // Removed at once from inside this probe's Update.
  std::vector<engine::GameObject*> destroyInUpdate;
  void Awake() override { gTrace->push_back(id + ".Awake"); }
  void Start() override { gTrace->push_back(id + ".Start"); }
  void Update() override {
    gTrace->push_back(id + ".Update");
    for (auto* o : std::exchange(destroyInUpdate, {})) gameObject()->scene()->DestroyImmediate(o);
    if (throwInUpdate) throw std::runtime_error("boom");
  }
  void OnDestroy() override { gTrace->push_back(id + ".OnDestroy"); }
};

class EngineTest : public test_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    gTrace = &trace;
  }
  void TearDown() override {
    EngineFixture::TearDown();
    gTrace = nullptr;
  }
  Probe* AddProbe(engine::Scene& s, const std::string& id, engine::GameObject* parent = nullptr) {
    auto* p = s.CreateObject(id, parent)->AddComponent<Probe>();
    p->id = id;
    return p;
  }
  std::vector<std::string> trace;
};

TEST_F(EngineTest, StepsRunInOrderAndOnlyForActiveObjects) {
  Engine::Get().RegisterScene("s", [this](engine::Scene& s) {
    AddProbe(s, "a");
    auto* hidden = s.CreateObject("hidden");
    hidden->SetActive(false);
    AddProbe(s, "b", hidden);
  });
  Engine::Get().LoadScene("s");
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake"}));
  Frames(2);
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake", "a.Start", "a.Update", "a.Update"}));
  trace.clear();
  EXPECT_NE(Engine::Get().activeScene()->Find("a"), nullptr);
  EXPECT_EQ(Engine::Get().activeScene()->Find("b"), nullptr);  // lookup skips inactive objects
  Engine::Get().activeScene()->roots()[1]->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"b.Awake"}));
  Frames();
  EXPECT_EQ(trace, (std::vector<std::string>{"b.Awake", "b.Start", "a.Update", "b.Update"}));
}

TEST_F(EngineTest, AThrowingComponentIsLoggedAndTheFrameGoesOn) {
  Engine::Get().RegisterScene("s", [this](engine::Scene& s) {
    AddProbe(s, "bad")->throwInUpdate = true;
    AddProbe(s, "good");
  });
  Engine::Get().LoadScene("s");
  Frames(2);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "good.Update"), 2);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "ENGINE_ERROR: <Probe.Update> boom");
}

TEST_F(EngineTest, SceneLoadRequestedInAFrameHappensAtItsEnd) {
  Engine::Get().RegisterScene("one", [this](engine::Scene& s) { AddProbe(s, "one"); });
  Engine::Get().RegisterScene("two", [this](engine::Scene& s) { AddProbe(s, "two"); });
  Engine::Get().LoadScene("one");
  Frames();
  trace.clear();
  Engine::Get().Post([] { Engine::Get().LoadScene("two"); });
  Frames();
  EXPECT_EQ(trace, (std::vector<std::string>{"one.Update", "one.OnDestroy", "two.Awake"}));
  EXPECT_EQ(Engine::Get().activeScene()->name(), "two");
}

TEST_F(EngineTest, DestroyAtEndOfFrameAndImmediately) {
  Engine::Get().RegisterScene("s", [this](engine::Scene& s) {
    AddProbe(s, "a");
    AddProbe(s, "b");
  });
  Engine::Get().LoadScene("s");
  Frames();
  trace.clear();
  engine::Scene* scene = Engine::Get().activeScene();
  Engine::Get().Post([scene] { scene->Destroy(scene->Find("a")); });
  Frames();
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Update", "b.Update", "a.OnDestroy"}));
  trace.clear();
  scene->DestroyImmediate(scene->Find("b"));
  EXPECT_EQ(trace, (std::vector<std::string>{"b.OnDestroy"}));
  EXPECT_TRUE(scene->roots().empty());
}

// Removal in the middle of a pass and removals that overlap: each component hears
// OnDestroy once and is never stepped again; nothing freed is touched (ASan would tell).
TEST_F(EngineTest, RemovalsDuringAPassAndOverlappingRemovals) {
  Engine::Get().RegisterScene("s", [this](engine::Scene& s) {
    AddProbe(s, "a");
    auto* parent = AddProbe(s, "p")->gameObject();
    AddProbe(s, "c", parent);
    AddProbe(s, "d");
  });
  Engine::Get().LoadScene("s");
  Frames();
  engine::Scene* scene = Engine::Get().activeScene();
  engine::GameObject* parent = scene->Find("p");
  engine::GameObject* child = scene->Find("c");
  trace.clear();
  // a removes the parent (and its child) before their turn in this very pass, while a
  // removal of the child is already asked for the end of the frame.
  scene->Destroy(child);
  scene->roots()[0]->GetComponent<Probe>()->destroyInUpdate = {parent};
  Frames();
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Update", "c.OnDestroy", "p.OnDestroy", "d.Update"}));

  trace.clear();
  // Between frames: the child's removal asked first, its parent removed at once after.
  engine::GameObject* d = scene->Find("d");
  engine::GameObject* e = AddProbe(*scene, "e", d)->gameObject();
  scene->Destroy(e);
  scene->Destroy(d);  // and the parent, later in the same list
  trace.clear();  // (Awake ran before the probe had its id)
  Frames();
  EXPECT_EQ(trace, (std::vector<std::string>{"e.Start", "a.Update", "d.Update", "e.Update",
                                             "e.OnDestroy", "d.OnDestroy"}));
  trace.clear();
  engine::GameObject* f = AddProbe(*scene, "f")->gameObject();
  engine::GameObject* g = AddProbe(*scene, "g", f)->gameObject();
  trace.clear();
  scene->Destroy(g);
  scene->DestroyImmediate(f);
  Frames();
  EXPECT_EQ(trace, (std::vector<std::string>{"g.OnDestroy", "f.OnDestroy", "a.Update"}));
}

struct Waiter : engine::Component {
  SONARIS_COMPONENT(Waiter)
 public:
  std::vector<std::string> steps;
  bool flag = false;
  engine::Routine Frames() {
    steps.push_back("f0@" + std::to_string(engine::Time::frameCount()));
    co_await engine::NextFrame{};
    steps.push_back("f1@" + std::to_string(engine::Time::frameCount()));
    co_await engine::EndOfFrame{};
    steps.push_back("end@" + std::to_string(engine::Time::frameCount()));
  }
  engine::Routine Seconds() {
    co_await engine::WaitSeconds{0.1f};
    steps.push_back("s@" + std::to_string(engine::Time::frameCount()));
  }
  engine::Routine Until() {
    auto alive = std::make_shared<int>(1);  // a capture that owns something
    engine::WaitUntil answered{[this, alive] { return flag && *alive; }};
    co_await answered;
    steps.push_back("u@" + std::to_string(engine::Time::frameCount()));
  }
  engine::Routine Throws() {
    co_await engine::NextFrame{};
    throw std::runtime_error("routine failed");
  }
};

TEST_F(EngineTest, RoutinesWaitAsAsked) {
  Waiter* w = nullptr;
  Engine::Get().RegisterScene("s", [&](engine::Scene& s) { w = s.CreateObject("w")->AddComponent<Waiter>(); });
  Engine::Get().LoadScene("s");
  Frames();  // frame 1
  w->StartRoutine(w->Frames());
  w->StartRoutine(w->Seconds());
  w->StartRoutine(w->Until());
  w->StartRoutine(w->Throws());
  EXPECT_EQ(w->steps, (std::vector<std::string>{"f0@1"}));  // first step runs at once
  Frames(3);  // frames 2..4
  w->flag = true;
  Frames(4);  // frames 5..8
  EXPECT_EQ(w->steps, (std::vector<std::string>{"f0@1", "f1@2", "end@2", "u@5", "s@7"}));
  EXPECT_EQ(w->routineCount(), 0u);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "ENGINE_ERROR: <Waiter routine> routine failed");
}

// A routine that removes an object ends that object's routines at once, its own
// included, even when they were due in the same pass.
struct Remover : engine::Component {
  SONARIS_COMPONENT(Remover)
 public:
  engine::GameObject* target = nullptr;
  std::vector<std::string>* steps = nullptr;
  engine::Routine RemoveNextFrame() {
    co_await engine::NextFrame{};
    steps->push_back("remove " + target->name);
    gameObject()->scene()->DestroyImmediate(target);
    steps->push_back("after remove");
  }
  engine::Routine RemoveAtOnce() {
    steps->push_back("remove " + target->name);
    gameObject()->scene()->DestroyImmediate(target);
    co_return;
  }
  // Starts a routine on `other` whose first step removes this object, mid-step of ours.
  engine::Routine StartOn(Remover* other) {
    co_await engine::NextFrame{};
    other->StartRoutine(other->RemoveAtOnce());
    steps->push_back("after start");
  }
  engine::Routine Tick() {
    for (;;) {
      co_await engine::NextFrame{};
      steps->push_back(gameObject()->name + " tick");
    }
  }
};

TEST_F(EngineTest, RoutinesEndWithTheirComponent) {
  Waiter* w = nullptr;
  Engine::Get().RegisterScene("s", [&](engine::Scene& s) { w = s.CreateObject("w")->AddComponent<Waiter>(); });
  Engine::Get().LoadScene("s");
  Frames();
  w->StartRoutine(w->Until());
  EXPECT_EQ(w->routineCount(), 1u);
  Engine::Get().activeScene()->DestroyImmediate(Engine::Get().activeScene()->Find("w"));
  Frames(2);  // nothing left to resume, nothing dangling (ASan would tell)

  std::vector<std::string> steps;
  engine::Scene* scene = Engine::Get().activeScene();
  auto* self = scene->CreateObject("self")->AddComponent<Remover>();
  auto* other = scene->CreateObject("other")->AddComponent<Remover>();
  auto* keeper = scene->CreateObject("keeper")->AddComponent<Remover>();
  for (Remover* r : {self, other, keeper}) r->steps = &steps;
  self->target = other->gameObject();
  other->target = self->gameObject();
  self->StartRoutine(self->RemoveNextFrame());  // started first: runs first
  other->StartRoutine(other->Tick());
  other->StartRoutine(other->RemoveNextFrame());
  keeper->StartRoutine(keeper->Tick());
  Frames();
  EXPECT_EQ(steps, (std::vector<std::string>{"remove other", "after remove", "keeper tick"}));
  EXPECT_EQ(self->routineCount(), 0u);
  EXPECT_EQ(keeper->routineCount(), 1u);

  // A routine removing its own object finishes the step it is in, then is gone.
  steps.clear();
  auto* suicidal = scene->CreateObject("suicidal")->AddComponent<Remover>();
  suicidal->steps = &steps;
  suicidal->target = suicidal->gameObject();
  suicidal->StartRoutine(suicidal->Tick());
  suicidal->StartRoutine(suicidal->RemoveNextFrame());
  Frames(2);
  EXPECT_EQ(steps, (std::vector<std::string>{"keeper tick", "suicidal tick", "remove suicidal", "after remove",
                                             "keeper tick"}));

  // The same when the removal comes from a routine started inside our step.
  steps.clear();
  auto* host = scene->CreateObject("host")->AddComponent<Remover>();
  auto* helper = scene->CreateObject("helper")->AddComponent<Remover>();
  host->steps = helper->steps = &steps;
  helper->target = host->gameObject();
  host->StartRoutine(host->StartOn(helper));
  Frames(2);
  EXPECT_EQ(steps, (std::vector<std::string>{"keeper tick", "remove host", "after start", "keeper tick"}));
  EXPECT_EQ(helper->routineCount(), 0u);
}

TEST_F(EngineTest, InstantiateCopiesTheTreeWithItsComponents) {
  Engine::Get().RegisterScene("s", [this](engine::Scene& s) {
    auto* row = s.CreateObject("row");
    row->SetActive(false);
    row->localScale = {2, 1, 1};
    row->CreateChild("label");
    AddProbe(s, "probe", row);
  });
  Engine::Get().LoadScene("s");
  engine::Scene* scene = Engine::Get().activeScene();
  engine::GameObject* copy = scene->Instantiate(*scene->roots()[0]);
  EXPECT_EQ(copy->childCount(), 2u);
  EXPECT_EQ(copy->localScale.x, 2);
  EXPECT_EQ(copy->GetChild(1)->GetComponent<Probe>()->id, "probe");
  EXPECT_EQ(copy->GetChild(1)->GetComponent<Probe>()->gameObject(), copy->GetChild(1));
  copy->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"probe.Awake"}));
  EXPECT_EQ(copy->GetChild(0)->Path(), "row/label");
}

TEST_F(EngineTest, ComponentTextFormNamesObjectAndType) {
  Probe* p = nullptr;
  Engine::Get().RegisterScene("s", [&](engine::Scene& s) { p = AddProbe(s, "Keyboard"); });
  Engine::Get().LoadScene("s");
  EXPECT_EQ(p->ToString(), "Keyboard (Probe)");
}

// Answers touches at once, like the key pass: notes the phases it sees and, on a new
// finger, starts a wait of 0.1 s.
struct TouchProbe : engine::Component {
  SONARIS_COMPONENT(TouchProbe)
 public:
  TouchProbe() { updatesOnInput = true; }
  std::vector<std::string> seen;
  long long stoppedAt = -1;
  void Update() override {
    std::string frame = "@" + std::to_string(engine::Time::frameCount());
    for (int i = 0; i < engine::Input::touchCount(); ++i) {
      engine::TouchPhase phase = engine::Input::GetTouch(i).phase;
      seen.push_back((phase == engine::TouchPhase::Began ? "began" : phase == engine::TouchPhase::Ended ? "ended" : "held") + frame);
      if (phase == engine::TouchPhase::Began) StartRoutine(StopLater());
    }
  }
  engine::Routine StopLater() {
    co_await engine::WaitSeconds{0.1f};
    stoppedAt = engine::Time::frameCount();
  }
};

// Between frames only what answers touches runs, and only once started; the frame
// count, Start, posted actions and scene loads wait for the next frame; a wait in
// seconds begun in the pass counts from the touch, not from the frame before it.
TEST_F(EngineTest, AnInputPassRunsOnlyTheTouchAnswerersAndKeepsTheFrame) {
  TouchProbe* keys = nullptr;
  Engine::Get().RegisterScene("s", [&](engine::Scene& s) {
    keys = s.CreateObject("keys")->AddComponent<TouchProbe>();
    AddProbe(s, "other");
  });
  Engine::Get().RegisterScene("next", [](engine::Scene&) {});
  Engine::Get().LoadScene("s");
  engine::Input& input = engine::Input::current();

  input.FingerDown(9, {5, 5});
  Engine::Get().RunInputPass(0.001);  // nothing has started yet: Start binds what Update needs
  EXPECT_TRUE(keys->seen.empty());
  input.FingerUp(9);
  Frames();  // frame 1, at 1/60 s
  trace.clear();
  keys->seen.clear();

  input.FingerDown(1, {10, 10});
  Engine::Get().Post([] { gTrace->push_back("posted"); });
  Engine::Get().RunInputPass(0.010);  // 10 ms into frame 1
  EXPECT_EQ(keys->seen, (std::vector<std::string>{"began@1"}));
  EXPECT_TRUE(trace.empty()) << "neither other components nor posted actions run in a pass";
  EXPECT_EQ(engine::Time::frameCount(), 1);
  EXPECT_NEAR(engine::Time::realtimeSinceStartup(), 1.0 / 60 + 0.010, 1e-6);

  Frames();  // frame 2 sees the finger as held, runs the rest
  EXPECT_EQ(keys->seen, (std::vector<std::string>{"began@1", "held@2"}));
  EXPECT_EQ(trace, (std::vector<std::string>{"posted", "other.Update"}));

  input.FingerUp(1);
  Engine::Get().RunInputPass(0.002);
  EXPECT_EQ(keys->seen.back(), "ended@2");
  Engine::Get().LoadScene("next");  // asked between frames but not inside a pass: at once
  EXPECT_EQ(Engine::Get().activeScene()->name(), "next");
}

TEST_F(EngineTest, AWaitInSecondsBegunInAnInputPassCountsFromTheTouch) {
  TouchProbe* keys = nullptr;
  Engine::Get().RegisterScene("s", [&](engine::Scene& s) { keys = s.CreateObject("keys")->AddComponent<TouchProbe>(); });
  Engine::Get().LoadScene("s");
  Frames();  // 1/60 s
  engine::Input::current().FingerDown(1, {10, 10});
  Engine::Get().RunInputPass(0.010);  // the wait ends at 1/60 + 0.010 + 0.1 = 0.127 s
  Frames(5);                           // frames 2..6, up to 0.100 s
  EXPECT_EQ(keys->stoppedAt, -1);
  Frames();  // frame 7 at 0.117 s: counted from the frame before the touch it would end here
  EXPECT_EQ(keys->stoppedAt, -1);
  Frames();  // frame 8 at 0.133 s
  EXPECT_EQ(keys->stoppedAt, 8);
  Frames();
  EXPECT_NEAR(engine::Time::realtimeSinceStartup(), 9.0 / 60, 1e-6) << "frames keep their own clock";
}

// One frame, step by step, in the order docs/architecture.md gives: the services' frame
// start (input phases among them), Start of new components, posted UI actions, Update,
// routines, LateUpdate, end-of-frame routines, destruction, a pending scene load, then
// the observers.
class FrameProbe : public engine::Component {
  SONARIS_COMPONENT(FrameProbe)
 public:
  std::string id;
  engine::GameObject* destroyOnUpdate = nullptr;
  void Start() override {
    const int touches = engine::Input::touchCount();
    const bool began = touches > 0 && engine::Input::GetTouch(0).phase == engine::TouchPhase::Began;
    gTrace->push_back(id + ".Start" + (began ? " sees the touch begin" : ""));
  }
  void Update() override {
    gTrace->push_back(id + ".Update");
    if (destroyOnUpdate) {
      gameObject()->scene()->Destroy(std::exchange(destroyOnUpdate, nullptr));
      Engine::Get().LoadScene("next");
    }
  }
  void LateUpdate() override { gTrace->push_back(id + ".LateUpdate"); }
  void OnDestroy() override { gTrace->push_back(id + ".OnDestroy"); }
  engine::Routine Waits() {
    co_await engine::NextFrame{};
    gTrace->push_back("routine");
    co_await engine::EndOfFrame{};
    gTrace->push_back("end-of-frame routine");
  }
};

struct FrameStartProbe : engine::EngineListener {
  void FrameStarting() override {
    if (gTrace) gTrace->push_back("frame starts");
  }
};

TEST_F(EngineTest, AFrameRunsItsStepsInTheirOrder) {
  FrameProbe* first = nullptr;
  Engine::Get().RegisterScene("s", [&](engine::Scene& s) {
    first = s.CreateObject("first")->AddComponent<FrameProbe>();
    first->id = "first";
  });
  Engine::Get().RegisterScene("next", [](engine::Scene&) { gTrace->push_back("next scene built"); });
  Engine::Get().LoadScene("s");
  Frames();
  first->StartRoutine(first->Waits());  // resumes in the next frame's routine step

  // Between frames: a finger goes down, a component joins, a press is posted, and the
  // frame is watched from its start to its observers.
  engine::Input::current().FingerDown(1, {10, 10});
  engine::Scene* scene = Engine::Get().activeScene();
  auto* joined = scene->CreateObject("joined")->AddComponent<FrameProbe>();
  joined->id = "joined";
  first->destroyOnUpdate = joined->gameObject();
  Engine::Get().Post([] { gTrace->push_back("posted"); });
  Engine::Get().Service<FrameStartProbe>();
  Engine::Get().AddFrameObserver([] { gTrace->push_back("observer"); });
  trace.clear();
  Frames();
  EXPECT_EQ(trace, (std::vector<std::string>{"frame starts",
                                             "joined.Start sees the touch begin",
                                             "posted",
                                             "first.Update",
                                             "joined.Update",
                                             "routine",
                                             "first.LateUpdate",
                                             "joined.LateUpdate",
                                             "end-of-frame routine",
                                             "joined.OnDestroy",
                                             "first.OnDestroy",
                                             "next scene built",
                                             "observer"}));
}

}  // namespace
