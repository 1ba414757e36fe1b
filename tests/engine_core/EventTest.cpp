/*
 * Pins down the order, removal and failure rules of Event by letting handlers append text to one
 * global list. Free functions have no object to record into, so the list is global, and the
 * fixture empties it before each test. Take hands over the list and empties it, so a check sees
 * the calls made since the previous Take.
 */
#include "EngineFixture.h"

#include "engine/core/Event.h"

#include <stdexcept>

using namespace engine;

namespace {
std::vector<std::string> g_got;
void Free1(int v) {
    g_got.push_back("free1:" + std::to_string(v));
}
void Free2(int v) {
    g_got.push_back("free2:" + std::to_string(v));
}

struct Listener {
    std::string id;
    void On(int v) { g_got.push_back(id + ":" + std::to_string(v)); }
    void Other(int v) { g_got.push_back(id + "-other:" + std::to_string(v)); }
};

struct Events : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        g_got.clear();
    }
    std::vector<std::string> Take() { return std::exchange(g_got, {}); }
};
using V = std::vector<std::string>;
}  // namespace

TEST_F(Events, CalledInAddOrderTwiceWhenAddedTwiceRemoveTakesTheLast) {
    Event<int> e;
    Listener a{"a"}, b{"b"};
    e.Add(Free1);
    e.Add(&a, &Listener::On);
    e.Add(Free2);
    e.Add(Free1);  // a second time
    e.Add(&b, &Listener::On);
    e.Invoke(1);
    EXPECT_EQ(Take(), (V{"free1:1", "a:1", "free2:1", "free1:1", "b:1"}));
    EXPECT_TRUE(e.Remove(Free1));  // the last one goes
    e.Invoke(2);
    EXPECT_EQ(Take(), (V{"free1:2", "a:2", "free2:2", "b:2"}));
    // Same object, other method, or other object: no match.
    EXPECT_FALSE(e.Remove(&a, &Listener::Other));
    // Same id text but another address: the match is on the object itself, not on its contents.
    Listener a2{"a"};
    EXPECT_FALSE(e.Remove(&a2, &Listener::On));
    EXPECT_TRUE(e.Remove(&a, &Listener::On));
    EXPECT_FALSE(e.Remove(&a, &Listener::On));
    e.Invoke(3);
    EXPECT_EQ(Take(), (V{"free1:3", "free2:3", "b:3"}));
    // Lambdas by id.
    auto id = e.Add([](int v) { g_got.push_back("lambda:" + std::to_string(v)); });
    e.Invoke(4);
    EXPECT_EQ(Take().back(), "lambda:4");
    EXPECT_TRUE(e.Remove(id));
    EXPECT_FALSE(e.Remove(id));
    // Free1, Free2 and b are left.
    EXPECT_EQ(e.Count(), 3);
}

TEST_F(Events, ThrowingHandlerEndsThatCallAndIsLogged) {
    Event<int> e;
    e.Add(Free1);
    e.Add([](int) { throw std::runtime_error("handler broke"); });
    e.Add(Free2);
    // Invoke catches the exception, logs it and returns false; Free2, next in line, is not
    // reached.
    EXPECT_FALSE(e.Invoke(5));
    EXPECT_EQ(Take(), (V{"free1:5"}));
    EXPECT_EQ(log.Count("handler broke"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // The next call runs again from the first handler.
    EXPECT_FALSE(e.Invoke(6));
    EXPECT_EQ(Take(), (V{"free1:6"}));
}

TEST_F(Events, ChangesDuringACallApplyToTheNextCall) {
    Event<> e;
    int calls = 0;
    // Declared first so the lambda can capture it; Add fills it in before Invoke runs.
    Event<>::HandlerId self = 0;
    self = e.Add([&] {
        ++calls;
        // The handler goes on using its captures after removing itself, so Invoke has to keep it
        // alive until it returns.
        e.Remove(self);
        e.Add([&] { ++calls; });
    });
    e.Add([&] { ++calls; });
    e.Invoke();
    EXPECT_EQ(calls, 2);  // the two present when the call began
    calls = 0;
    e.Invoke();
    EXPECT_EQ(calls, 2);  // the second and the one added during the first call
    Event<> empty;
    EXPECT_TRUE(empty.Invoke());
}
