// Late answers: a call bound to a receiver's life runs while it lives and does nothing
// once it died, for a component (gone with its object, or with the scene), a receiver
// with one owner, and one owned by shared pointers.
#include "platform/core/Liveness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "support/EngineFixture.h"

namespace {

class Listener : public engine::Component {
  SONARIS_COMPONENT(Listener)
 public:
  std::vector<std::string>* heard = nullptr;
  void OnDestroy() override { heard->push_back("OnDestroy"); }
  std::function<void(const std::string&)> Answer() {
    return Bind([this](const std::string& what) { heard->push_back(what); });
  }
};

class LivenessTest : public test_support::EngineFixture {
 protected:
  Listener* Load() {
    eng().RegisterScene("s", [this](engine::Scene& s) {
      listener = s.CreateObject("Listener")->AddComponent<Listener>();
      listener->heard = &heard;
    });
    eng().LoadScene("s");
    Frames(1);
    return listener;
  }
  Listener* listener = nullptr;
  std::vector<std::string> heard;
};

TEST_F(LivenessTest, AnAnswerAfterTheComponentDiedDoesNothing) {
  struct Case {
    const char* name;
    std::function<void(engine::GameObject*)> kill;
  };
  const Case cases[] = {
      {"destroyed at once", [](engine::GameObject* o) { o->scene()->DestroyImmediate(o); }},
      {"destroyed at the frame's end", [](engine::GameObject* o) { o->scene()->Destroy(o); }},
      {"its scene unloaded", [](engine::GameObject*) { engine::Engine::Get().UnloadScene(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    heard.clear();
    auto answer = Load()->Answer();
    answer("early");  // while it lives the call goes through
    engine::GameObject* object = listener->gameObject();
    c.kill(object);
    Frames(1);
    // The SDK answers later, from a frame's posted action.
    eng().Post([answer] { answer("late"); });
    Frames(1);
    answer("later still");
    EXPECT_EQ(heard, (std::vector<std::string>{"early", "OnDestroy"}));
  }
}

TEST_F(LivenessTest, WhatALateAnswerHoldsIsGivenBackWhenTheComponentDied) {
  Load();
  std::vector<std::string> givenBack;
  auto answer = listener->Bind([this](int ad) { heard.push_back("took " + std::to_string(ad)); },
                               [&](int ad) { givenBack.push_back("gave back " + std::to_string(ad)); });
  answer(1);
  listener->gameObject()->scene()->DestroyImmediate(listener->gameObject());
  answer(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"took 1", "OnDestroy"}));
  EXPECT_EQ(givenBack, std::vector<std::string>{"gave back 2"});
}

TEST(Liveness, AReceiverWithOneOwnerEndsByEndOrByGoing) {
  int calls = 0;
  std::function<void()> bound;
  {
    engine::Liveness life;
    bound = life.Bind([&] { ++calls; });
    bound();
    engine::Liveness copy(life);  // a copy is another life: ending it leaves this one
    copy.End();
    bound();
  }
  bound();
  EXPECT_EQ(calls, 2);

  engine::Liveness ended;
  ended.End();
  auto afterEnd = ended.Bind([&] { ++calls; });
  afterEnd();
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(ended.ended());
}

// An advert's handler may drop the last pointer to the advert while its event runs: the
// advert lives on until the call returns.
TEST(Liveness, ASharedReceiverLivesThroughItsCallAndIsNotReachedOnceGone) {
  struct Advert {
    std::string unit = "unit";
  };
  auto advert = std::make_shared<Advert>();
  std::string seen;
  auto closed = engine::BindShared(std::weak_ptr<Advert>(advert), [&](Advert& self) {
    advert.reset();  // the handler lets go of it
    seen = self.unit;
  });
  closed();
  EXPECT_EQ(seen, "unit");
  EXPECT_EQ(advert, nullptr);
  seen.clear();
  closed();
  EXPECT_EQ(seen, "");
}

}  // namespace
