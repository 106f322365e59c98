#include "model/SelfUpdate.h"

#include "MessageWait.h"
#include "model/Api.h"

#include <gtest/gtest.h>

#include <atomic>

namespace dorva
{
namespace
{
    struct RecordingHost final : TaskTable::Host
    {
        void tasksChanged (TaskChange) override {}
        void taskFailed (const juce::String& message) override { failures.add (message); }
        const Product* productFor (const juce::String&) const override { return nullptr; }
        void serverAnswered (const ApiResult&) override {}
        void selfUpdateVerified (const juce::String&) override {}

        juce::StringArray failures;
    };

    const juce::String declinedText = "Installation needs the administrator's permission. Try again and confirm it.";
    const juce::String notStartedText = "The update could not start.";

    struct Fixture
    {
        explicit Fixture (JobResult result)
        {
            answer = std::move (result);

            Task task;
            task.productCode = "orlvane";
            task.version = "2.0.0";
            task.file = "/nowhere/setup.exe";
            task.selfUpdate = true;
            task.state = TaskState::waiting;
            tasks.put (task);
        }

        JobQueue::Runner runner()
        {
            return [this] (const std::vector<JobItem>& items, const JobProgress&)
            {
                given = items.size() == 1 && items[0].selfUpdate;
                while (! released)
                    juce::Thread::sleep (1);
                answered = true;
                return answer;
            };
        }

        bool waitForTheAnswer()
        {
            // the answer is posted after the runner returns: one more round of messages
            return test::runUntil ([this]
                                   { return answered.load(); },
                                   5000)
                   && (test::runUntil ([]
                                       { return false; },
                                       50),
                       true);
        }

        RecordingHost host;
        Api api { "https://127.0.0.1:9" };
        AliveFlag alive = makeAliveFlag();
        TaskTable tasks { host, api, alive };
        JobResult answer;
        std::atomic<bool> released { true }, answered { false }, given { false };
        int quits = 0;
        SelfUpdate update { tasks, runner(), alive, [this]
                            { ++quits; } };
    };
} // namespace

TEST (SelfUpdate, QuitsOnceStartedAndFailsTheTaskOtherwise)
{
    struct Case
    {
        const char* what;
        JobResult result;
        int quits;
        juce::String failure; ///< empty: the task stays installing
    };

    const Case cases[] = {
        { "started", { true, { 0 }, {} }, 1, {} },
        { "declined", { false, {}, "declined" }, 0, declinedText },
        { "not started for another reason", { false, {}, "elevation_failed" }, 0, notStartedText },
        { "the installer stopped with an error", { true, { 1603 }, {} }, 0, notStartedText },
        { "no code reported", { true, {}, {} }, 0, notStartedText },
    };

    for (const auto& c : cases)
    {
        Fixture fixture (c.result);
        fixture.update.start ("orlvane");
        EXPECT_EQ (fixture.tasks.find ("orlvane")->state, TaskState::installing) << c.what;
        ASSERT_TRUE (fixture.waitForTheAnswer()) << c.what;

        EXPECT_TRUE (fixture.given) << c.what;
        EXPECT_EQ (fixture.quits, c.quits) << c.what;
        const auto* task = fixture.tasks.find ("orlvane");
        ASSERT_NE (task, nullptr) << c.what;
        EXPECT_EQ (task->state, c.failure.isEmpty() ? TaskState::installing : TaskState::failed) << c.what;
        EXPECT_EQ (task->message, c.failure) << c.what;
    }
}

TEST (SelfUpdate, AnAnswerForAnUpdateBegunAgainNeverFailsTheNewOne)
{
    Fixture fixture ({ false, {}, "declined" });
    fixture.released = false;
    fixture.update.start ("orlvane");

    // begun again while the first runner still waits for the user's answer
    fixture.update.begin ("orlvane");
    fixture.released = true;
    ASSERT_TRUE (fixture.waitForTheAnswer());

    // the new task may fail of its own (nothing answers its download), never with the old answer
    EXPECT_FALSE (fixture.host.failures.contains (declinedText)) << fixture.host.failures.joinIntoString ("|");
    const auto* task = fixture.tasks.find ("orlvane");
    ASSERT_NE (task, nullptr);
    EXPECT_NE (task->message, declinedText);
    EXPECT_EQ (fixture.quits, 0);
}
} // namespace dorva
