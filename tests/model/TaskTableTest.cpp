#include "model/TaskTable.h"

#include "model/Api.h"

#include <gtest/gtest.h>

namespace dorva
{
namespace
{
    struct RecordingHost final : TaskTable::Host
    {
        void tasksChanged (TaskChange change) override { changes.push_back (change); }
        void taskFailed (const juce::String& message) override { failures.add (message); }
        const Product* productFor (const juce::String&) const override { return nullptr; }
        void serverAnswered (const ApiResult&) override {}
        void selfUpdateVerified (const juce::String&) override {}

        std::vector<TaskChange> changes;
        juce::StringArray failures;
    };

    using Changes = std::vector<TaskChange>;

    struct Fixture
    {
        Task put (TaskState state, const juce::String& file = {})
        {
            Task task;
            task.productCode = "A";
            task.state = state;
            task.file = file;
            tasks.put (task);
            host.changes.clear();
            return task;
        }

        RecordingHost host;
        Api api { "https://127.0.0.1:9" };
        AliveFlag alive = makeAliveFlag();
        TaskTable tasks { host, api, alive };
    };

    const TaskState allStates[] = { TaskState::preparing, TaskState::downloading, TaskState::checking, TaskState::waiting, TaskState::installing, TaskState::uninstalling, TaskState::failed };
} // namespace

TEST (TaskTable, CancelEndsEveryTaskButARunningOne)
{
    const juce::TemporaryFile installer (".exe");
    const auto partial = installer.getFile().getSiblingFile (installer.getFile().getFileName() + ".part");

    for (const auto state : allStates)
    {
        const auto running = state == TaskState::installing || state == TaskState::uninstalling;
        Fixture fixture;
        fixture.put (state, installer.getFile().getFullPathName());
        ASSERT_TRUE (partial.replaceWithText ("part"));

        fixture.tasks.cancel ("A");

        EXPECT_EQ (fixture.tasks.find ("A") != nullptr, running) << (int) state;
        EXPECT_EQ (fixture.host.changes, running ? Changes {} : Changes { TaskChange::states }) << (int) state;
        EXPECT_EQ (partial.existsAsFile(), running) << (int) state;
        EXPECT_TRUE (fixture.host.failures.isEmpty());
    }

    partial.deleteFile();
}

TEST (TaskTable, EveryChangeTellsTheHostOnceAndNoChangeNothing)
{
    struct Case
    {
        const char* what;
        std::function<void (TaskTable&)> act;
        Changes changes;
        const char* after; ///< A's state as a number, or "gone"
    };

    const auto s = [] (TaskState state)
    { return juce::String ((int) state); };

    const std::vector<Case> cases = {
        { "setState to another state", [] (TaskTable& t)
          { t.setState ("A", TaskState::waiting); },
          { TaskChange::states },
          "3" },
        { "setState to the same state", [] (TaskTable& t)
          { t.setState ("A", TaskState::checking); },
          {},
          "2" },
        { "setState of an unknown code", [] (TaskTable& t)
          { t.setState ("B", TaskState::waiting); },
          {},
          "2" },
        { "forget", [] (TaskTable& t)
          { t.forget ("A"); },
          { TaskChange::states },
          "gone" },
        { "forget an unknown code", [] (TaskTable& t)
          { t.forget ("B"); },
          {},
          "2" },
        { "fail", [] (TaskTable& t)
          { t.fail ("A", "broken"); },
          { TaskChange::states },
          "6" },
        { "queueUninstall replaces the task", [] (TaskTable& t)
          { t.queueUninstall ("A"); },
          { TaskChange::states },
          "3" },
    };

    for (const auto& c : cases)
    {
        Fixture fixture;
        fixture.put (TaskState::checking);
        c.act (fixture.tasks);

        const auto* task = fixture.tasks.find ("A");
        EXPECT_EQ (fixture.host.changes, c.changes) << c.what;
        EXPECT_EQ (task == nullptr ? juce::String ("gone") : s (task->state), c.after) << c.what;
    }
}

TEST (TaskTable, FailKeepsTheTaskWithItsMessageAndTellsTheHost)
{
    Fixture fixture;
    fixture.put (TaskState::downloading);
    fixture.tasks.fail ("A", "The download was interrupted.");

    const auto* task = fixture.tasks.find ("A");
    ASSERT_NE (task, nullptr);
    EXPECT_EQ (task->state, TaskState::failed);
    EXPECT_EQ (task->message, "The download was interrupted.");
    EXPECT_EQ (fixture.host.failures, juce::StringArray { "The download was interrupted." });
}

TEST (TaskTable, QueueUninstallMakesAWaitingUninstall)
{
    Fixture fixture;
    fixture.tasks.queueUninstall ("B");
    const auto* task = fixture.tasks.find ("B");
    ASSERT_NE (task, nullptr);
    EXPECT_TRUE (task->uninstall);
    EXPECT_FALSE (task->selfUpdate);
    EXPECT_EQ (task->state, TaskState::waiting);
    EXPECT_EQ (fixture.host.changes, Changes { TaskChange::states });
}
} // namespace dorva
