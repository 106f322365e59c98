#include "model/JobQueue.h"

#include "MessageWait.h"
#include "model/Api.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace dorva
{
namespace
{
    struct FakeHost final : TaskTable::Host, JobQueue::Host
    {
        // the table's side
        void tasksChanged (TaskChange) override {}
        void taskFailed (const juce::String& message) override { failures.add (message); }
        const Product* productFor (const juce::String&) const override { return nullptr; }
        void serverAnswered (const ApiResult&) override {}
        void selfUpdateVerified (const juce::String&) override {}

        // the queue's side
        const std::vector<Product>& jobProducts() const override
        {
            ++looks;
            return products;
        }
        const Settings& jobSettings() const override { return settings; }
        void jobNotice (const juce::String& text, bool isError) override { notices.add ((isError ? "error: " : "") + text); }
        void installSucceeded (const Task& task) override { succeeded.add (task.productCode); }
        void jobHandled (bool installedSome) override { handled.push_back (installedSome); }
        void jobProgressed() override { ++progressed; }
        bool isStillInstalled (const juce::String& code) const override { return stillInstalled.contains (code); }
        double jobMilliseconds() const override { return now; }

        std::vector<Product> products;
        Settings settings;
        juce::StringArray failures, notices, succeeded, stillInstalled;
        std::vector<bool> handled;
        int progressed = 0;
        mutable int looks = 0;
        double now = 0;
    };

    Product productOf (const juce::String& code)
    {
        Product product;
        product.code = code;
        product.name = "Name " + code;
        return product;
    }

    /** A runner that answers with a fixed result and remembers the jobs it was given. */
    struct StandInRunner
    {
        JobResult answer;
        /** While false, a job holds its runner (the job is running). */
        std::atomic<bool> released { true };
        std::mutex lock;
        std::vector<juce::StringArray> jobs;

        JobQueue::Runner runner()
        {
            return [this] (const std::vector<JobItem>& items, const JobProgress& progress)
            {
                juce::StringArray codes;
                for (const auto& item : items)
                    codes.add (item.product);
                {
                    const std::scoped_lock guard (lock);
                    jobs.push_back (codes);
                }
                for (int i = 0; i < (int) items.size(); ++i)
                    progress (i);
                while (! released)
                    juce::Thread::sleep (1);
                return answer;
            };
        }

        size_t jobCount()
        {
            const std::scoped_lock guard (lock);
            return jobs.size();
        }
    };

    struct Fixture
    {
        explicit Fixture (JobResult answer, bool hold = false)
        {
            stand.answer = std::move (answer);
            queue = std::make_unique<JobQueue> (host, tasks, stand.runner(), alive, hold);
        }

        void addUninstall (const juce::String& code, TaskState state = TaskState::waiting)
        {
            host.products.push_back (productOf (code));
            tasks.queueUninstall (code);
            tasks.setState (code, state);
        }

        void addInstall (const juce::String& code)
        {
            host.products.push_back (productOf (code));
            Task task;
            task.productCode = code;
            task.version = "1.0.0";
            task.file = "/nowhere/" + code + ".exe";
            task.state = TaskState::waiting;
            tasks.put (task);
        }

        bool runOneJob()
        {
            queue->reconsider();
            return test::runUntil ([this]
                                   { return ! host.handled.empty(); },
                                   5000);
        }

        juce::String stateOf (const juce::String& code) const
        {
            const auto* task = tasks.find (code);
            if (task == nullptr)
                return "gone";
            return task->state == TaskState::failed ? "failed" : task->state == TaskState::waiting ? "waiting"
                                                                                                   : "other";
        }

        FakeHost host;
        Api api { "https://127.0.0.1:9" };
        AliveFlag alive = makeAliveFlag();
        TaskTable tasks { host, api, alive };
        StandInRunner stand;
        std::unique_ptr<JobQueue> queue;
    };
} // namespace

TEST (JobQueue, StartsNoJobWhileATaskIsBeingFetched)
{
    for (const auto state : { TaskState::preparing, TaskState::downloading, TaskState::checking })
    {
        Fixture fixture ({ true, { 0, 0 }, {} });
        fixture.addUninstall ("A");
        fixture.addUninstall ("B", state);

        fixture.queue->reconsider();
        test::runUntil ([]
                        { return false; },
                        100);

        EXPECT_EQ (fixture.stand.jobCount(), 0u) << (int) state;
        EXPECT_FALSE (fixture.queue->isRunning());
        EXPECT_EQ (fixture.stateOf ("A"), "waiting");
    }
}

TEST (JobQueue, HoldKeepsWaitingTasksWaiting)
{
    Fixture fixture ({ true, { 0 }, {} }, true);
    fixture.addUninstall ("A");
    fixture.queue->reconsider();
    test::runUntil ([]
                    { return false; },
                    100);
    EXPECT_EQ (fixture.stand.jobCount(), 0u);
    EXPECT_EQ (fixture.stateOf ("A"), "waiting");
}

TEST (JobQueue, MakesOneJobOfAllWaitingTasks)
{
    Fixture fixture ({ true, { 0, 0, 0 }, {} });
    fixture.addUninstall ("A");
    fixture.addUninstall ("B");
    fixture.addUninstall ("C");

    ASSERT_TRUE (fixture.runOneJob());
    ASSERT_EQ (fixture.stand.jobCount(), 1u);
    EXPECT_EQ (fixture.stand.jobs[0].joinIntoString (","), "A,B,C");
    EXPECT_GE (fixture.host.progressed, 1);
    EXPECT_FALSE (fixture.queue->isRunning());
}

TEST (JobQueue, ReconsiderSoonCoalescesIntoOneLook)
{
    Fixture fixture ({ true, { 0 }, {} });
    for (int i = 0; i < 5; ++i)
        fixture.queue->reconsiderSoon();
    EXPECT_EQ (fixture.host.looks, 0);

    test::runUntil ([]
                    { return false; },
                    50);
    EXPECT_EQ (fixture.host.looks, 1);

    fixture.addUninstall ("A");
    fixture.queue->reconsiderSoon();
    ASSERT_TRUE (test::runUntil ([&]
                                 { return ! fixture.host.handled.empty(); },
                                 5000));
    EXPECT_EQ (fixture.stand.jobCount(), 1u);
}

TEST (JobQueue, TurnsTheRunnersCodesIntoTaskStatesAndNotices)
{
    struct Case
    {
        const char* what;
        JobResult result;
        const char* states; ///< of A,B after the job
        const char* failure; ///< the host's first failure text, or empty
        bool confirming; ///< an uninstall waits to be seen gone
    };

    const Case cases[] = {
        { "both succeed: the uninstalls wait to be confirmed", { true, { 0, 0 }, {} }, "other,other", "", true },
        { "a positive exit code fails its task only", { true, { 0, 3 }, {} }, "other,failed", "The installer stopped with an error (code 3).", true },
        { "-1 is a refused installer", { true, { -1, 0 }, {} }, "failed,other", "The installer did not pass the safety check, so it was not run.", true },
        { "a missing code counts as refused", { true, { 0 }, {} }, "other,failed", "The installer did not pass the safety check, so it was not run.", true },
        { "declined elevation fails all", { false, {}, "declined" }, "failed,failed", "Installation needs the administrator's permission. Try again and confirm it.", false },
        { "any other start failure names its reason", { false, {}, "job_file" }, "failed,failed", "The installation could not start (job_file).", false },
    };

    for (const auto& c : cases)
    {
        Fixture fixture (c.result);
        fixture.addUninstall ("A");
        fixture.addUninstall ("B");

        ASSERT_TRUE (fixture.runOneJob()) << c.what;
        EXPECT_EQ (fixture.stateOf ("A") + "," + fixture.stateOf ("B"), c.states) << c.what;
        EXPECT_EQ (fixture.host.failures.isEmpty() ? juce::String() : fixture.host.failures[0], c.failure) << c.what;
        EXPECT_EQ (fixture.host.handled, std::vector<bool> { false }) << c.what;
        EXPECT_EQ (fixture.queue->isConfirming(), c.confirming) << c.what;
    }
}

TEST (JobQueue, ConfirmsUninstallsOnceTheProductIsGoneOrTooLate)
{
    struct Case
    {
        const char* what;
        bool stillListed;
        double after;
        const char* notice; ///< empty: nothing yet
    };

    const Case cases[] = {
        { "gone", false, 10, "Name A was uninstalled." },
        { "still listed within the time", true, JobQueue::uninstallConfirmMs, "" },
        { "still listed past it", true, JobQueue::uninstallConfirmMs + 1, "error: The uninstaller of Name A did not finish. Check Windows Settings > Apps." },
    };

    for (const auto& c : cases)
    {
        Fixture fixture ({ true, { 0 }, {} });
        fixture.addUninstall ("A");
        ASSERT_TRUE (fixture.runOneJob()) << c.what;
        ASSERT_TRUE (fixture.queue->isConfirming()) << c.what;

        if (c.stillListed)
            fixture.host.stillInstalled.add ("A");
        fixture.host.now = c.after;
        fixture.queue->confirmUninstalls();

        const bool ended = *c.notice != 0;
        EXPECT_EQ (fixture.host.notices.joinIntoString ("|"), c.notice) << c.what;
        EXPECT_EQ (fixture.stateOf ("A"), ended ? "gone" : "other") << c.what;
        EXPECT_EQ (fixture.queue->isConfirming(), ! ended) << c.what;
    }
}

TEST (JobQueue, TellsTheHostOfSucceededInstallsAndForgetsThemButKeepsFailures)
{
    struct Case
    {
        const char* what;
        std::vector<int> codes; ///< for A, B
        const char* succeeded;
        bool installedSome;
        const char* states; ///< of A,B after the job
    };

    const Case cases[] = {
        { "both installed", { 0, 0 }, "A,B", true, "gone,gone" },
        { "one failed", { 0, 5 }, "A", true, "gone,failed" },
        { "none installed", { 2, -1 }, "", false, "failed,failed" },
    };

    for (const auto& c : cases)
    {
        Fixture fixture ({ true, c.codes, {} });
        fixture.addInstall ("A");
        fixture.addInstall ("B");

        ASSERT_TRUE (fixture.runOneJob()) << c.what;
        EXPECT_EQ (fixture.host.succeeded.joinIntoString (","), c.succeeded) << c.what;
        EXPECT_EQ (fixture.host.handled, std::vector<bool> { c.installedSome }) << c.what;
        EXPECT_EQ (fixture.stateOf ("A") + "," + fixture.stateOf ("B"), c.states) << c.what;
        EXPECT_FALSE (fixture.queue->isConfirming()) << c.what;
    }
}

TEST (JobQueue, AnUnfinishedUninstallIsOnlyJudgedOnceNoJobRuns)
{
    Fixture fixture ({ true, { 0 }, {} });
    fixture.addUninstall ("A");
    ASSERT_TRUE (fixture.runOneJob());

    // a second job holds the runner; no rescan happens meanwhile, so A's listing is stale
    fixture.stand.released = false;
    fixture.addUninstall ("B");
    fixture.queue->reconsider();
    ASSERT_TRUE (fixture.queue->isRunning());

    fixture.host.stillInstalled.add ("A");
    fixture.host.stillInstalled.add ("B");
    fixture.host.now = JobQueue::uninstallConfirmMs * 2;
    fixture.queue->confirmUninstalls();
    EXPECT_TRUE (fixture.host.notices.isEmpty());
    EXPECT_EQ (fixture.stateOf ("A"), "other");

    fixture.stand.released = true;
    ASSERT_TRUE (test::runUntil ([&]
                                 { return fixture.host.handled.size() == 2; },
                                 5000));
    fixture.queue->confirmUninstalls();
    EXPECT_EQ (fixture.host.notices.joinIntoString ("|"), "error: The uninstaller of Name A did not finish. Check Windows Settings > Apps.");
    EXPECT_EQ (fixture.stateOf ("A"), "gone");
    EXPECT_EQ (fixture.stateOf ("B"), "other");
}
} // namespace dorva
