/*
 * Checks a scheduler that keeps 256 task records in a fixed pool, linked into an active list
 * ordered by priority and a free list, with a cursor that tells a walk where to go on. The
 * parameterised tests run both on a native TaskScheduler and on hook calls that work on an image;
 * another test compares the two byte for byte. init has to come first, since it strings the
 * records onto the free list that create draws from. The rest covers failing operations and the
 * walks that hand active tasks to a callback.
 */
#include "original/runtime/task_scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/byte_writer.h"
#include "fixtures/scripted_routines.h"
#include "original/image/image_layout.h"
#include "original/runtime/mapped_task_scheduler.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

using fixtures::Bytes;

constexpr std::uint32_t kBase = layout::kTaskPool;
// Records lie side by side, 32 bytes each, so 256 of them fill 8192 bytes and record(256) is the
// first address past the pool, used below as one that must be refused.
constexpr std::uint32_t record(std::uint32_t index) { return kBase + TaskRecordLayout::kSize * index; }

// The five operations, run either on a native TaskScheduler or through the mapped layer on an
// image, so that every behaviour is checked on both.
class SchedulerDriver {
public:
    virtual ~SchedulerDriver() = default;
    virtual void init() = 0;
    virtual std::uint32_t create(std::int32_t priority, std::uint32_t routine) = 0;
    virtual void insert(std::uint32_t r) = 0;
    virtual void remove(std::uint32_t r) = 0;
    virtual void next(std::uint32_t r) = 0;
    virtual std::uint32_t word(std::uint32_t r, std::uint32_t field) = 0;
    virtual void setWord(std::uint32_t r, std::uint32_t field, std::uint32_t v) = 0;
    virtual std::uint32_t activeHead() = 0;
    virtual std::uint32_t freeHead() = 0;
    virtual std::uint32_t cursor() = 0;

    // The active list forwards, with every back link checked.
    std::vector<std::uint32_t> activeList() {
        std::vector<std::uint32_t> out;
        std::uint32_t previous = 0;
        // The size limit ends the walk after 257 records if the links form a ring, so a damaged
        // list fails a comparison and does not hang the test.
        for (std::uint32_t r = activeHead(); r != 0 && out.size() <= 256; r = word(r, TaskRecordLayout::kNext)) {
            EXPECT_EQ(word(r, TaskRecordLayout::kPrevious), previous) << "back link of " << r;
            out.push_back(r);
            previous = r;
        }
        return out;
    }
    std::vector<std::int32_t> activePriorities() {
        std::vector<std::int32_t> out;
        for (std::uint32_t r : activeList()) out.push_back(static_cast<std::int32_t>(word(r, 0)));
        return out;
    }
};

// Works on a scheduler that holds its own pool, and checks the return values that the common
// interface leaves out: insert answers its argument and next the new cursor.
class NativeDriver final : public SchedulerDriver {
public:
    TaskScheduler s;
    void init() override { s.init(); }
    std::uint32_t create(std::int32_t p, std::uint32_t routine) override { return s.create(p, routine); }
    void insert(std::uint32_t r) override { EXPECT_EQ(s.insert(r), r); }
    void remove(std::uint32_t r) override { s.remove(r); }
    void next(std::uint32_t r) override { EXPECT_EQ(s.next(r), s.cursor); }
    std::uint32_t word(std::uint32_t r, std::uint32_t f) override { return s.word(r, f); }
    void setWord(std::uint32_t r, std::uint32_t f, std::uint32_t v) override { s.setWord(r, f, v); }
    std::uint32_t activeHead() override { return s.activeHead; }
    std::uint32_t freeHead() override { return s.freeHead; }
    std::uint32_t cursor() override { return s.cursor; }
};

// Sends each operation through the hook chain as a routine call and reads the results straight
// from the image. The layer answers 0 for everything but create, so the wrappers check for that
// and not for the values the native methods return.
class MappedDriver final : public SchedulerDriver {
public:
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    fixtures::ScriptedRoutines inner;
    OriginalHook chain = withMappedTaskScheduler(inner.hook());

    // The layer takes the address of the pool from this word, even for init, so it has to be
    // written before the first call.
    MappedDriver() { mem.write32(layout::kTaskPoolBase, kBase); }
    std::uint32_t call(std::uint32_t routine, std::uint32_t a0 = 0, std::uint32_t a1 = 0) {
        return chain(mem, routine, a0, a1, 0);
    }
    void init() override { EXPECT_EQ(call(kRoutineTaskInit), 0u); }
    std::uint32_t create(std::int32_t p, std::uint32_t routine) override {
        return call(kRoutineTaskCreate, static_cast<std::uint32_t>(p), routine);
    }
    void insert(std::uint32_t r) override { EXPECT_EQ(call(kRoutineTaskInsert, r), 0u); }
    void remove(std::uint32_t r) override { EXPECT_EQ(call(kRoutineTaskRemove, r), 0u); }
    void next(std::uint32_t r) override { EXPECT_EQ(call(kRoutineTaskNext, r), 0u); }
    std::uint32_t word(std::uint32_t r, std::uint32_t f) override { return mem.read32(r + f); }
    void setWord(std::uint32_t r, std::uint32_t f, std::uint32_t v) override { mem.write32(r + f, v); }
    std::uint32_t activeHead() override { return mem.read32(layout::kTaskActiveHead); }
    std::uint32_t freeHead() override { return mem.read32(layout::kTaskFreeHead); }
    std::uint32_t cursor() override { return mem.read32(layout::kTaskCursor); }
};

class TaskSchedulerTest : public ::testing::TestWithParam<bool> {
protected:
    // The parameter picks the driver: true for the mapped layer, false for the native scheduler. A
    // new one is made for every test, so no pool contents carry over.
    std::unique_ptr<SchedulerDriver> d = GetParam() ? std::unique_ptr<SchedulerDriver>(new MappedDriver)
                                                    : std::unique_ptr<SchedulerDriver>(new NativeDriver);
    void SetUp() override { d->init(); }
};

TEST_P(TaskSchedulerTest, CreatesTakeRecordsFrom255DownUntilThePoolIsExhausted) {
    // The free list starts at record 255 and counts down, so the first create gives record(255)
    // and the 256th record(0). ASSERT stops at the first wrong record, as the following ones would
    // most likely be off too.
    for (std::uint32_t i = 0; i < 256; ++i) ASSERT_EQ(d->create(50, kRoutineRunEnemyAI), record(255 - i)) << i;
    EXPECT_EQ(d->freeHead(), 0u);
    const std::vector<std::uint32_t> before = d->activeList();
    EXPECT_EQ(d->create(50, kRoutineRunEnemyAI), 0u);
    EXPECT_EQ(d->activeList(), before);  // an exhausted pool changes nothing
    EXPECT_EQ(before.size(), 256u);
}

TEST_P(TaskSchedulerTest, ActiveListIsInAscendingPriorityAndTiesKeepTheirOrder) {
    const std::uint32_t a = d->create(50, 1);
    const std::uint32_t b = d->create(20, 2);
    const std::uint32_t c = d->create(50, 3);
    const std::uint32_t e = d->create(10, 4);
    // c has the same 50 as a and came later, so it stands behind it: a new record goes after all
    // those with an equal or lower priority.
    EXPECT_EQ(d->activeList(), (std::vector<std::uint32_t>{e, b, a, c}));
    EXPECT_EQ(d->word(a, TaskRecordLayout::kRoutine), 1u);
    EXPECT_EQ(d->word(c, TaskRecordLayout::kRoutine), 3u);
}

TEST_P(TaskSchedulerTest, PrioritiesCompareSigned) {
    d->create(0x7FFFFFFF, 1);
    d->create(0, 2);
    d->create(-1, 3);
    // The smallest signed value is created late and must still come out first. Compared as
    // unsigned, it and -1 would land behind 0x7FFFFFFF.
    d->create(static_cast<std::int32_t>(0x80000000), 4);
    d->create(5, 5);
    EXPECT_EQ(d->activePriorities(), (std::vector<std::int32_t>{INT32_MIN, -1, 0, 5, 0x7FFFFFFF}));
}

TEST_P(TaskSchedulerTest, RemovingTheHeadMovesHeadAndCursorToItsSuccessor) {
    const std::uint32_t a = d->create(10, 1);
    const std::uint32_t b = d->create(20, 2);
    d->remove(a);
    EXPECT_EQ(d->activeHead(), b);
    // remove also moves the cursor to the successor, which lets a walk go on after a task has
    // removed itself.
    EXPECT_EQ(d->cursor(), b);
    EXPECT_EQ(d->activeList(), std::vector<std::uint32_t>{b});
    EXPECT_EQ(d->freeHead(), a);
    EXPECT_EQ(d->create(30, 3), a);  // the removed record is the next one created
}

TEST_P(TaskSchedulerTest, RemovingFromTheMiddleOrTheEnd) {
    const std::uint32_t a = d->create(10, 1);
    const std::uint32_t b = d->create(20, 2);
    const std::uint32_t c = d->create(30, 3);
    d->remove(b);
    EXPECT_EQ(d->cursor(), c);
    EXPECT_EQ(d->activeList(), (std::vector<std::uint32_t>{a, c}));
    d->remove(c);
    EXPECT_EQ(d->cursor(), 0u);  // the last record has no successor
    EXPECT_EQ(d->activeList(), std::vector<std::uint32_t>{a});
    // On the free list only the next word serves as a link, so remove clears the back link and
    // points next at the former free head.
    EXPECT_EQ(d->word(c, TaskRecordLayout::kPrevious), 0u);
    EXPECT_EQ(d->word(c, TaskRecordLayout::kNext), b);  // front of the free list, before b
    EXPECT_EQ(d->create(1, 9), c);
    EXPECT_EQ(d->create(1, 9), b);
}

TEST_P(TaskSchedulerTest, NextMovesOnlyTheCursor) {
    const std::uint32_t a = d->create(10, 1);
    const std::uint32_t b = d->create(20, 2);
    d->next(a);
    EXPECT_EQ(d->cursor(), b);
    d->next(b);
    EXPECT_EQ(d->cursor(), 0u);
    EXPECT_EQ(d->activeList(), (std::vector<std::uint32_t>{a, b}));
}

TEST_P(TaskSchedulerTest, CreateKeepsTheTaskWordsAndInsertRelinksARecord) {
    // Record 255 is the one the next create takes, so its words can be set beforehand. create
    // leaves these two alone, and old contents stay until someone replaces them.
    d->setWord(record(255), TaskRecordLayout::kOwner, 0x300000);
    d->setWord(record(255), TaskRecordLayout::kWord3, 0xAABBCCDD);
    const std::uint32_t a = d->create(50, kRoutineRunEggAI);
    EXPECT_EQ(d->word(a, TaskRecordLayout::kOwner), 0x300000u);
    EXPECT_EQ(d->word(a, TaskRecordLayout::kWord3), 0xAABBCCDDu);
    const std::uint32_t b = d->create(40, 2);
    // A removed record goes back in by its (changed) priority.
    d->remove(a);
    // insert sorts by the priority word in the record, so that has to be set before the call. 45
    // lies above b's 40, so a goes in behind b.
    d->setWord(a, TaskRecordLayout::kPriority, 45);
    const std::uint32_t freeBefore = d->freeHead();
    d->insert(a);
    EXPECT_EQ(d->activeList(), (std::vector<std::uint32_t>{b, a}));
    EXPECT_EQ(d->freeHead(), freeBefore);  // insert does not touch the free list
}

TEST_P(TaskSchedulerTest, InitTouchesOnlyTheNextWords) {
    d->create(7, 0x1234);
    d->setWord(record(3), TaskRecordLayout::kWord2, 0x55);
    d->init();
    EXPECT_EQ(d->activeHead(), 0u);
    EXPECT_EQ(d->cursor(), 0u);
    EXPECT_EQ(d->freeHead(), record(255));
    // What a record held before stays readable after init, here the routine from the earlier
    // create. The next words are rewritten to run from record 255 down to record 0, whose 0 ends
    // the list.
    EXPECT_EQ(d->word(record(255), TaskRecordLayout::kRoutine), 0x1234u);
    EXPECT_EQ(d->word(record(255), TaskRecordLayout::kPrevious), 0u);
    EXPECT_EQ(d->word(record(3), TaskRecordLayout::kWord2), 0x55u);
    EXPECT_EQ(d->word(record(3), TaskRecordLayout::kNext), record(2));
    EXPECT_EQ(d->word(record(0), TaskRecordLayout::kNext), 0u);
}

TEST_P(TaskSchedulerTest, LowFiveBitsOfARecordAreIgnored) {
    const std::uint32_t a = d->create(10, 1);
    d->create(20, 2);
    // Records start on multiples of 32, so the 5 falls in the bits that are dropped when the
    // record is looked up.
    d->remove(a + 5);  // names record a
    EXPECT_EQ(d->activeList().size(), 1u);
    EXPECT_EQ(d->freeHead(), a + 5);  // the argument itself is what gets linked
}

TEST_P(TaskSchedulerTest, RecordOutsideThePoolThrowsNamingIt) {
    const std::uint32_t only = d->create(10, 1);
    struct Operation {
        const char* name;
        void (SchedulerDriver::*run)(std::uint32_t);
    } operations[] = {{"remove", &SchedulerDriver::remove}, {"insert", &SchedulerDriver::insert},
                      {"next", &SchedulerDriver::next}};
    for (const auto& op : operations) {
        // The three addresses are the first one past the pool, a word just below it, and the 0
        // that ends a list.
        for (std::uint32_t bad : {record(256), kBase - 4, 0u}) {
            SCOPED_TRACE(op.name);
            try {
                (d.get()->*op.run)(bad);
                ADD_FAILURE() << "expected std::out_of_range for " << bad;
            } catch (const std::out_of_range& e) {
                char text[64];
                std::snprintf(text, sizeof text, "Task record 0x%X outside the task pool", bad);
                EXPECT_EQ(std::string(e.what()), text);
            }
        }
    }
    EXPECT_EQ(d->activeList(), std::vector<std::uint32_t>{only});
    EXPECT_EQ(d->freeHead(), record(254));
    EXPECT_EQ(d->cursor(), 0u);
}

INSTANTIATE_TEST_SUITE_P(NativeAndMapped, TaskSchedulerTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Mapped" : "Native"; });

// The same script of calls through the layer and on a native scheduler loaded from the same
// image must leave the same bytes everywhere in the image.
TEST(MappedTaskScheduler, LeavesTheSameBytesAsTheNativeScheduler) {
    MappedGameData mapped, native;
    for (MappedGameData* image : {&mapped, &native}) {
        PlayerControlMemory mem = image->view();
        // Every word gets a different leftover, the same in both images, so a word that one side
        // writes and the other does not shows up in the final comparison.
        for (std::uint32_t i = 0; i < 8192; i += 4) mem.write32(kBase + i, 0x9E3779B9u * (i + 1));  // leftovers
        mem.write32(layout::kTaskPoolBase, kBase);
        mem.write32(layout::kTaskCursor, 0xDEAD);
    }
    struct Step {
        std::uint32_t routine;
        std::uint32_t a0, a1;
    };
    std::vector<Step> script = {{kRoutineTaskInit, 0, 0}};
    const std::int32_t priorities[] = {50, 20, 50, 10, -3, 50, 0x7FFFFFFF, 20};
    for (std::int32_t p : priorities) {
        // Takes records 255 to 248 in turn, so the first 50 goes to record 255 and the -3 to
        // record 251, which becomes the head.
        script.push_back({kRoutineTaskCreate, static_cast<std::uint32_t>(p), kRoutineRunEnemyAI});
    }
    script.push_back({kRoutineTaskRemove, record(252), 0});  // a middle record
    script.push_back({kRoutineTaskNext, record(251), 0});
    script.push_back({kRoutineTaskRemove, record(251), 0});  // the head
    script.push_back({kRoutineTaskCreate, 15, kRoutineRunColonistAI});
    script.push_back({kRoutineTaskRemove, record(248), 0});  // the tail
    script.push_back({kRoutineTaskInsert, record(248), 0});
    script.push_back({kRoutineTaskRemove, record(253) + 3, 0});
    for (int i = 0; i < 260; ++i) {
        script.push_back({kRoutineTaskCreate, static_cast<std::uint32_t>(i % 7), kRoutineRunQueenAI});
    }

    fixtures::ScriptedRoutines inner;
    const OriginalHook chain = withMappedTaskScheduler(inner.hook());
    PlayerControlMemory mappedMem = mapped.view();
    PlayerControlMemory nativeMem = native.view();
    // The native scheduler works on its own copy of the pool from here until storeToImage, while
    // the layer changes its image with each call.
    TaskScheduler s = TaskScheduler::loadFromImage(nativeMem);
    for (const Step& step : script) {
        const std::uint32_t answer = chain(mappedMem, step.routine, step.a0, step.a1, 0);
        std::uint32_t expected = 0;
        switch (step.routine) {
            case kRoutineTaskInit: s.init(); break;
            case kRoutineTaskCreate: expected = s.create(static_cast<std::int32_t>(step.a0), step.a1); break;
            case kRoutineTaskRemove: s.remove(step.a0); break;
            case kRoutineTaskNext: s.next(step.a0); break;
            case kRoutineTaskInsert: s.insert(step.a0); break;
        }
        ASSERT_EQ(answer, expected);
    }
    s.storeToImage(nativeMem);
    EXPECT_TRUE(std::equal(mapped.bytes().begin(), mapped.bytes().end(), native.bytes().begin()));
    EXPECT_TRUE(inner.calls().empty());
}

TEST(MappedTaskScheduler, OtherIdsGoToTheNextChainUnchanged) {
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    fixtures::ScriptedRoutines inner;
    inner.answer(0x12365, 77);
    const OriginalHook chain = withMappedTaskScheduler(inner.hook());
    EXPECT_EQ(chain(mem, 0x12365, 1, 2, 3), 77u);
    EXPECT_EQ(chain(mem, kRoutineMoveEnemy, 4, 5, 6), 0u);
    EXPECT_EQ(inner.calls(),
              (std::vector<fixtures::ScriptedRoutines::Call>{{0x12365, 1, 2, 3}, {kRoutineMoveEnemy, 4, 5, 6}}));
    // The image was never given a pool base: foreign ids must pass without one, and without a
    // single byte being written.
    EXPECT_TRUE(std::all_of(image.bytes().begin(), image.bytes().end(), [](auto b) { return b == 0; }));
}

TEST(MappedTaskScheduler, PoolReachingPastTheImageThrowsBeforeChangingAnything) {
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    // The pool needs 8192 bytes and only 4096 are left, so half of it lies outside. The next hook
    // is empty, so a call passed on would throw std::bad_function_call and not the expected
    // std::out_of_range.
    mem.write32(layout::kTaskPoolBase, kMappedImageSize - 4096);
    const OriginalHook chain = withMappedTaskScheduler(OriginalHook{});
    EXPECT_THROW(chain(mem, kRoutineTaskInit, 0, 0, 0), std::out_of_range);
    EXPECT_EQ(mem.read32(layout::kTaskFreeHead), 0u);
}

// A link word that names no record of the pool makes the operation throw; the image is then
// left exactly as it was, as when the pool is copied out, worked on and copied back.
TEST(MappedTaskScheduler, FailingOperationLeavesTheImageAsItWas) {
    struct Case {
        const char* name;
        std::uint32_t routine, a0, a1;
        std::uint32_t corruptRecord, corruptField, badLink;
    } cases[] = {
        {"remove: successor outside the pool", kRoutineTaskRemove, record(254), 0,
         record(254), TaskRecordLayout::kNext, record(256)},
        {"remove: predecessor outside the pool", kRoutineTaskRemove, record(254), 0,
         record(254), TaskRecordLayout::kPrevious, kBase - 32},
        {"insert: walk meets a link outside the pool", kRoutineTaskInsert, record(10), 0,
         record(254), TaskRecordLayout::kNext, 0x400000},
        {"create: walk meets a link outside the pool", kRoutineTaskCreate, 60, kRoutineRunEnemyAI,
         record(254), TaskRecordLayout::kNext, 0x400000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MappedGameData image;
        PlayerControlMemory mem = image.view();
        mem.write32(layout::kTaskPoolBase, kBase);
        fixtures::ScriptedRoutines inner;
        const OriginalHook chain = withMappedTaskScheduler(inner.hook());
        chain(mem, kRoutineTaskInit, 0, 0, 0);
        for (std::int32_t p : {10, 20, 30}) {
            // Gives records 255, 254 and 253 the priorities 10, 20 and 30, so 254 sits in the
            // middle of the list and has a neighbour on either side to unlink.
            chain(mem, kRoutineTaskCreate, static_cast<std::uint32_t>(p), kRoutineRunEnemyAI, 0);
        }
        // A remove that set the cursor before it failed would replace this value and show in the
        // comparison.
        mem.write32(layout::kTaskCursor, record(255));
        // With 50, insert has to walk past the 20 of record 254 and follow its bad link; create
        // does the same with 60. A priority below 20 would stop before that link.
        mem.write32(record(10) + TaskRecordLayout::kPriority, 50);
        mem.write32(c.corruptRecord + c.corruptField, c.badLink);
        const Bytes before(image.bytes().begin(), image.bytes().end());
        try {
            chain(mem, c.routine, c.a0, c.a1, 0);
            ADD_FAILURE() << "expected std::out_of_range";
        } catch (const std::out_of_range& e) {
            char text[64];
            std::snprintf(text, sizeof text, "Task record 0x%X outside the task pool", c.badLink);
            EXPECT_EQ(std::string(e.what()), text);
        }
        EXPECT_TRUE(std::equal(before.begin(), before.end(), image.bytes().begin())) << "image changed";
    }
}

// --- the native walks -------------------------------------------------------------------

class TaskRunTest : public ::testing::Test {
protected:
    TaskScheduler s;
    std::vector<std::uint32_t> visits;
    void SetUp() override {
        s.init();
        for (int i = 0; i < 3; ++i) s.create(10 * i, kRoutineRunEnemyAI);
    }
    // A task routine that only moves on, as the state machines do.
    TaskScheduler::Callback movingOn() {
        // The walk goes on from the cursor that the callback leaves, so a callback has to call
        // next or remove. The lambda keeps a pointer to the fixture and must not outlive it.
        return [this](TaskScheduler& sched, std::uint32_t task) {
            visits.push_back(task);
            sched.next(task);
        };
    }
};

TEST_F(TaskRunTest, RunOnceVisitsTheActiveListInOrder) {
    s.runOnce(movingOn());
    EXPECT_EQ(visits, (std::vector<std::uint32_t>{record(255), record(254), record(253)}));
    EXPECT_EQ(s.passCount, 1);
}

TEST_F(TaskRunTest, RunOnceFollowsTheCursorWhenATaskRemovesItself) {
    s.runOnce([this](TaskScheduler& sched, std::uint32_t task) {
        visits.push_back(task);
        if (task == record(254)) {
            // Afterwards the next word of 254 links into the free list, to record 252, so the walk
            // has to use the cursor, which remove set to 253.
            sched.remove(task);
        } else {
            sched.next(task);
        }
    });
    EXPECT_EQ(visits, (std::vector<std::uint32_t>{record(255), record(254), record(253)}));
    EXPECT_EQ(s.activeHead, record(255));
    EXPECT_EQ(s.word(record(255), TaskRecordLayout::kNext), record(253));
}

TEST_F(TaskRunTest, NumberOfWalks) {
    // The cases fit (n + 1) / 2 cut to 8 bits: 6 and 5 give 3, 511 gives 256 and so 0, and a count
    // of 0 still means one walk. A flag whose low byte is 0 also gives one walk.
    struct Case {
        const char* name;
        std::uint32_t n, flag;
        std::size_t walks;
    } cases[] = {
        {"n = 6 with the flag: three walks", 6, 1, 3},
        {"n = 5 rounds up", 5, 1, 3},
        {"n = 511 counts 256 in 8 bits: one walk", 511, 1, 1},
        {"n = 0: one walk", 0, 1, 1},
        {"flag clear: one walk", 6, 0, 1},
        {"flag's low byte clear: one walk", 6, 0x100, 1},
    };
    for (const auto& c : cases) {
        visits.clear();
        s.run(c.n, c.flag, movingOn());
        EXPECT_EQ(visits.size(), 3 * c.walks) << c.name;
        EXPECT_EQ(s.passCount, 1) << c.name;
    }
}

TEST_F(TaskRunTest, TasksSeeAndMayChangeThePassCount) {
    std::vector<int> seen;
    s.run(6, 1, [&](TaskScheduler& sched, std::uint32_t task) {
        seen.push_back(sched.passCount);
        // run(6, 1) starts the count at 3. Lowering it to 1 at the last task of the first walk
        // leaves no further walk, so there are three visits and not nine.
        if (sched.passCount == 3 && task == record(253)) sched.passCount = 1;  // stop after this walk
        sched.next(task);
    });
    EXPECT_EQ(seen, (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(s.passCount, 1);
}

TEST(TaskSchedulerImage, LoadAndStoreCarryThePoolAndHeader) {
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    mem.write32(layout::kTaskPoolBase, kBase);
    // Offset 40 is byte 8 of record 1, as 32 + 8, the same word that owner() reads at the end.
    mem.write32(kBase + 40, 0x12345678);
    mem.write32(layout::kTaskActiveHead, record(1));
    mem.write32(layout::kTaskFreeHead, record(2));
    mem.write32(layout::kTaskCursor, record(3));
    TaskScheduler s = TaskScheduler::loadFromImage(mem);
    EXPECT_EQ(s.poolBase, kBase);
    EXPECT_EQ(s.word(record(1), 8), 0x12345678u);
    EXPECT_EQ(s.activeHead, record(1));
    EXPECT_EQ(s.freeHead, record(2));
    EXPECT_EQ(s.cursor, record(3));
    // No pass count was written to the image, yet a loaded scheduler starts with 1.
    EXPECT_EQ(s.passCount, 1);
    s.cursor = 0;
    s.storeToImage(mem);
    EXPECT_EQ(mem.read32(layout::kTaskCursor), 0u);
    EXPECT_EQ(TaskRecord(mem, record(1)).owner(), 0x12345678u);
}

}  // namespace
}  // namespace morvath::original
