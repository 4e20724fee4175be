/*
 * Checks how a call travels through a chain of hook layers, each a table from routine ids to
 * native functions placed over a next hook. The call goes inwards until an entry with its id
 * accepts the arguments; what no table of the fixture's chain takes ends at a scripted hook, which
 * records it. Natives append their names to the shared list ran. Both records have to be cleared
 * between cases, or earlier calls would show up in later comparisons.
 */
#include "original/runtime/hook_chain.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/scripted_routines.h"

namespace morvath::original {
namespace {

using Call = fixtures::ScriptedRoutines::Call;

// Which natives ran, in order (natives are plain functions, so they report through here).
std::vector<std::string> ran;

PlayerControlResult outerA(const HookCall& c) {
    ran.push_back("outerA");
    c.mem.write32(0x1000, c.a0 + c.a1 + c.a2);  // the native works on the caller's image
    return 0xA;
}
// Calls an id of its own layer: through the layer's `next`, so the layer itself is skipped.
PlayerControlResult outerCallsOwnId(const HookCall& c) {
    ran.push_back("outerCallsOwnId");
    // The + 1 tells this answer apart from the one it got back: the innermost gives 0 for the
    // unscripted 0x100, so the case expects 1, where a call taken by outerA would have made it 11.
    return c.call(0x100, 7, 8, 9) + 1;
}
PlayerControlResult middleAnswer(const HookCall& c) {
    ran.push_back("middle");
    return c.a0 * 2;
}
// Looks only at the low byte of a1, so 3 and 0x103 are both refused. A refusal makes the layer
// treat the id as one it does not hold.
bool middleAccepts(std::uint32_t, std::uint32_t a1, std::uint32_t) { return (a1 & 0xFF) != 3; }
PlayerControlResult middleCallsInner(const HookCall& c) {
    ran.push_back("middleCallsInner");
    return c.call(0x999, c.a2, c.a1, c.a0);
}

constexpr HookEntry kOuter[] = {{0x100, outerA}, {0x101, outerCallsOwnId}};
constexpr HookEntry kMiddle[] = {{0x300, middleAnswer, middleAccepts}, {0x301, middleCallsInner}};

// A native whose console routine calls routines of its own layer gets a fresh chain of its
// layer over the layer's own next.
PlayerControlResult selfIncluding(const HookCall& c);
constexpr HookEntry kSelf[] = {{0x500, selfIncluding}, {0x501, middleAnswer}};
PlayerControlResult selfIncluding(const HookCall& c) {
    ran.push_back("selfIncluding");
    // c.chain is the hook below this layer, so c.call with 0x501 would miss middleAnswer. The
    // fresh layer puts kSelf in front again, and 0x501 with 21 gives 42.
    const OriginalHook fresh = makeHookLayer(kSelf, c.chain);
    PlayerControlMemory view = c.mem;
    return fresh(view, 0x501, 21, 0, 0);
}

// Builds the chain from the inside out. Members are initialised in the order they are declared, so
// each hook has to stand after the one it wraps, and mem after the image it views.
class HookChainTest : public ::testing::Test {
protected:
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    fixtures::ScriptedRoutines inner;
    OriginalHook innermost = inner.hook();
    OriginalHook middle = makeHookLayer(kMiddle, innermost);
    OriginalHook chain = makeHookLayer(kOuter, middle);

    void SetUp() override { ran.clear(); }
};

TEST_F(HookChainTest, EachIdIsAnsweredByTheFirstLayerThatHoldsIt) {
    // 0x300 is scripted at the bottom too, with a value that no native returns in these cases, so
    // an answer of 0xFFFFFFFF proves that the middle layer let the call through.
    inner.answer(0x999, 42).answer(0x300, 0xFFFFFFFF);
    struct Case {
        const char* name;
        std::uint32_t routine, a0, a1, a2;
        PlayerControlResult answer;
        std::vector<std::string> natives;
        std::vector<Call> innermostCalls;
    } cases[] = {
        {"unknown id reaches the innermost unchanged", 0x999, 1, 0xFFFFFFFF, 0x80000000, 42, {},
         {{0x999, 1, 0xFFFFFFFF, 0x80000000}}},
        {"unscripted id: counted, answered 0", 0x998, 4, 5, 6, 0, {}, {{0x998, 4, 5, 6}}},
        {"outer id never reaches inner layers", 0x100, 1, 2, 3, 0xA, {"outerA"}, {}},
        {"middle id passes the outer layer", 0x300, 21, 0, 0, 42, {"middle"}, {}},
        {"refused middle id travels on as a foreign id", 0x300, 21, 0x103, 0, 0xFFFFFFFF, {},
         {{0x300, 21, 0x103, 0}}},
        {"native runs another id through its next chain", 0x301, 1, 2, 3, 42, {"middleCallsInner"},
         {{0x999, 3, 2, 1}}},
        {"own id called by a native skips its own layer", 0x101, 0, 0, 0, 1, {"outerCallsOwnId"},
         {{0x100, 7, 8, 9}}},
    };
    for (const auto& c : cases) {
        ran.clear();
        inner.clearCalls();
        EXPECT_EQ(chain(mem, c.routine, c.a0, c.a1, c.a2), c.answer) << c.name;
        EXPECT_EQ(ran, c.natives) << c.name;
        EXPECT_EQ(inner.calls(), c.innermostCalls) << c.name;
    }
}

TEST_F(HookChainTest, InnermostCountsTheIdsNobodyAnswers) {
    inner.answer(0x999, 42);
    for (std::uint32_t id : {0x998u, 0x999u, 0x998u, 0x997u, 0x100u}) chain(mem, id, 0, 0, 0);
    EXPECT_EQ(inner.unhandled(), (std::map<std::uint32_t, std::uint32_t>{{0x997, 1}, {0x998, 2}}));
    EXPECT_EQ(inner.unhandledCount(), 3u);
}

TEST_F(HookChainTest, NativesReceiveTheCallersImageAndArguments) {
    chain(mem, 0x100, 1, 2, 3);
    EXPECT_EQ(mem.read32(0x1000), 6u);
}

TEST_F(HookChainTest, EmptyChainsThrowBadFunctionCall) {
    const OriginalHook empty;
    EXPECT_THROW(empty(mem, 0x999, 0, 0, 0), std::bad_function_call);
    // A layer over an empty next still answers its own ids.
    const OriginalHook overEmpty = makeHookLayer(kMiddle, OriginalHook{});
    EXPECT_EQ(overEmpty(mem, 0x300, 5, 0, 0), 10u);
    EXPECT_THROW(overEmpty(mem, 0x999, 0, 0, 0), std::bad_function_call);
    EXPECT_THROW(overEmpty(mem, 0x300, 5, 3, 0), std::bad_function_call);  // refused, so foreign
    EXPECT_THROW(overEmpty(mem, 0x301, 0, 0, 0), std::bad_function_call);  // native's call reaches the empty next
}

TEST_F(HookChainTest, ExceptionsPassThroughEveryLayerUnchanged) {
    inner.onCall(0x777, [](const Call&) -> PlayerControlResult { throw std::runtime_error("from the innermost"); });
    try {
        chain(mem, 0x777, 0, 0, 0);
        FAIL() << "expected std::runtime_error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "from the innermost");
    }
    // Writing four bytes at 0x1000 needs a view that reaches 0x1004, and this one ends at 0x1002.
    PlayerControlMemory small{mem.data, 0x1002};  // the native's write falls outside this view
    EXPECT_THROW(chain(small, 0x100, 0, 0, 0), std::out_of_range);
}

TEST_F(HookChainTest, CopiesOfAChainBehaveAlike) {
    inner.answer(0x999, 5);
    const OriginalHook copy = chain;
    EXPECT_EQ(copy(mem, 0x300, 4, 0, 0), 8u);
    EXPECT_EQ(copy(mem, 0x999, 1, 2, 3), 5u);
    EXPECT_EQ(inner.calls(), (std::vector<Call>{{0x999, 1, 2, 3}}));  // both share the innermost
}

TEST_F(HookChainTest, ACopyOutlivesTheChainItWasCopiedFrom) {
    inner.answer(0x999, 5);
    OriginalHook copy;
    OriginalHook moved;
    {
        // temporary and second are gone by the time copy and moved are called, so those two have
        // to keep the whole chain alive themselves, nested middle layer included.
        const OriginalHook temporary = makeHookLayer(kOuter, makeHookLayer(kMiddle, innermost));
        copy = temporary;
        OriginalHook second = temporary;
        moved = std::move(second);
    }
    for (const OriginalHook* hook : {&copy, &moved}) {
        EXPECT_EQ((*hook)(mem, 0x300, 4, 0, 0), 8u);
        EXPECT_EQ((*hook)(mem, 0x999, 1, 2, 3), 5u);
    }
    HookLayer layer(kOuter, makeHookLayer(kMiddle, innermost));
    // Both targets start over an empty next, so an assignment that kept the old next would throw
    // std::bad_function_call on 0x300 and 0x999 alike.
    HookLayer assigned(kSelf, OriginalHook{});
    assigned = layer;
    HookLayer moveAssigned(kSelf, OriginalHook{});
    moveAssigned = std::move(layer);
    EXPECT_EQ(assigned(mem, 0x300, 4, 0, 0), 8u);
    EXPECT_EQ(moveAssigned(mem, 0x999, 0, 0, 0), 5u);
    EXPECT_EQ(inner.calls().size(), 3u);
}

TEST_F(HookChainTest, SelfIncludingNativeReachesItsOwnLayer) {
    const OriginalHook self = makeHookLayer(kSelf, innermost);
    EXPECT_EQ(self(mem, 0x500, 0, 0, 0), 42u);
    EXPECT_EQ(ran, (std::vector<std::string>{"selfIncluding", "middle"}));
    // Had 0x501 gone down the layer's own next, it would have been recorded here and answered with
    // 0.
    EXPECT_TRUE(inner.calls().empty());
}

TEST_F(HookChainTest, AFunctionObjectLayerBetweenTableLayersSeesTheForeignCalls) {
    // A filter in the style of a component's own layer: doubles a0 of one id, passes all on.
    std::vector<std::uint32_t> seen;
    const OriginalHook filter = [&](PlayerControlMemory& m, std::uint32_t routine, std::uint32_t a0,
                                    std::uint32_t a1, std::uint32_t a2) {
        seen.push_back(routine);
        return middle(m, routine, routine == 0x300 ? a0 * 2 : a0, a1, a2);
    };
    const OriginalHook outer = makeHookLayer(kOuter, filter);
    // The filter makes 5 into 10 and middleAnswer doubles that to 20. The 0x100 call after it is
    // answered by the outer table first, which is why that id is missing from seen.
    EXPECT_EQ(outer(mem, 0x300, 5, 0, 0), 20u);
    EXPECT_EQ(outer(mem, 0x100, 0, 0, 0), 0xAu);
    EXPECT_EQ(outer(mem, 0x999, 1, 2, 3), 0u);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{0x300, 0x999}));
    EXPECT_EQ(inner.calls(), (std::vector<Call>{{0x999, 1, 2, 3}}));
}

TEST_F(HookChainTest, ATableMayNotAnswerAnIdTwice) {
    // Another id stands between the two 0x300 entries, so comparing neighbours in table order
    // would not find them. The error comes when the layer is built, before any call.
    const HookEntry twice[] = {{0x300, middleAnswer}, {0x100, outerA}, {0x300, outerA}};
    EXPECT_THROW(makeHookLayer(twice, innermost), std::logic_error);
}

TEST_F(HookChainTest, ADeepChainStillFindsEveryLayersIds) {
    // Eight layers of eight ids each; every id is answered by its own layer only.
    static constexpr auto tag = [](const HookCall& c) -> PlayerControlResult { return c.a0; };
    std::vector<std::vector<HookEntry>> tables(8);
    OriginalHook deep = innermost;
    for (std::uint32_t layer = 0; layer < 8; ++layer) {
        // The id ranges of the layers overlap: layer 3 holds 0x10003, 0x10103 and so on up to
        // 0x10703. The plus turns the captureless lambda into the function pointer that an entry
        // takes.
        for (std::uint32_t i = 0; i < 8; ++i) tables[layer].push_back({0x10000 + 0x100 * i + layer, +tag});
        // Wraps what has been built so far, so layer 7 ends up outermost and a call for layer 0
        // passes seven tables first.
        deep = makeHookLayer(tables[layer], deep);
    }
    for (std::uint32_t layer = 0; layer < 8; ++layer) {
        for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(deep(mem, 0x10000 + 0x100 * i + layer, 99, 0, 0), 99u);
    }
    EXPECT_TRUE(inner.calls().empty());
    inner.answer(0x10008, 3);
    EXPECT_EQ(deep(mem, 0x10008, 99, 0, 0), 3u);
}

// Layers that answer the same id: the outermost that accepts the call answers it, and its
// native's chain starts below its own layer, also when a function object sits between layers.
PlayerControlResult tagOuter(const HookCall& c) { return 100 + c.call(0x300, c.a0, 1, 0); }
// Adds 200 where tagOuter adds 100, so an answer shows which of the two ran, and passes a1 as 2,
// which neither predicate accepts.
PlayerControlResult tagInner(const HookCall& c) { return 200 + c.call(0x300, c.a0, 2, 0); }
bool acceptsOnlyA1Zero(std::uint32_t, std::uint32_t a1, std::uint32_t) { return a1 == 0; }
bool acceptsOnlyA1One(std::uint32_t, std::uint32_t a1, std::uint32_t) { return a1 == 1; }

TEST_F(HookChainTest, OneIdInSeveralLayersGoesToTheOutermostThatAccepts) {
    inner.answer(0x300, 7);
    constexpr HookEntry outerTable[] = {{0x300, tagOuter, acceptsOnlyA1Zero}};
    constexpr HookEntry innerTable[] = {{0x300, tagInner, acceptsOnlyA1One}};
    const OriginalHook passOn = [this](PlayerControlMemory& m, std::uint32_t routine, std::uint32_t a0, std::uint32_t a1,
                                       std::uint32_t a2) { return innermost(m, routine, a0, a1, a2); };
    // Both chains hold the same two tables and must answer alike. In the second, a lambda that
    // owns the inner layer by value stands between the tables, and passOn stands below the inner
    // one.
    struct Case {
        const char* name;
        OriginalHook chain;
    } cases[] = {
        {"adjacent table layers", makeHookLayer(outerTable, makeHookLayer(innerTable, innermost))},
        {"a function object between them", makeHookLayer(outerTable, [&, below = makeHookLayer(innerTable, passOn)](
                                                                          PlayerControlMemory& m, std::uint32_t routine,
                                                                          std::uint32_t a0, std::uint32_t a1,
                                                                          std::uint32_t a2) {
             return below(m, routine, a0, a1, a2);
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inner.clearCalls();
        // a1 0: the outer answers and calls 0x300 with a1 1, which passes its own layer and is
        // answered by the inner, whose call with a1 2 nobody accepts.
        EXPECT_EQ(c.chain(mem, 0x300, 5, 0, 0), 307u);
        EXPECT_EQ(c.chain(mem, 0x300, 5, 1, 0), 207u) << "refused by the outer, taken by the inner";
        EXPECT_EQ(c.chain(mem, 0x300, 5, 2, 0), 7u) << "refused by both";
        // Each of the three calls reaches the bottom with a1 2: the first two because tagInner
        // sent it, the last because it came in that way. The answers add up from there: 100 + 200
        // + 7, 200 + 7 and 7.
        EXPECT_EQ(inner.calls(), (std::vector<Call>{{0x300, 5, 2, 0}, {0x300, 5, 2, 0}, {0x300, 5, 2, 0}}));
        const OriginalHook copy = c.chain;
        EXPECT_EQ(copy(mem, 0x300, 5, 0, 0), 307u) << "a copy dispatches alike";
    }
}

}  // namespace
}  // namespace morvath::original
