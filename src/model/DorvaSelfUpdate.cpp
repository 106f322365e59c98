// The program updates itself: its own release is downloaded and verified like a product's, then
// the elevated runner starts its installer, and the program quits so that it can be replaced.

#include "install/ElevatedJob.h"
#include "l10n/Translations.h"
#include "model/DorvaDownload.h"

#include <juce_events/juce_events.h>

namespace dorva
{
void Dorva::updateDorva()
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto& code = catalogue.dorvaCode;

    if (catalogue.latestDorvaVersion.isEmpty() || code.isEmpty())
        return;

    // whatever that code's task was doing, it is replaced; an old transfer must not finish into it
    downloads.erase (code);
    ++selfUpdateGeneration;

    Task task;
    task.productCode = code;
    task.selfUpdate = true;
    tasks[code] = task;
    sendChangeMessage();
    beginDownload (code);
}

void Dorva::startDorvaUpdate (const juce::String& code)
{
    const auto t = tasks.find (code);

    if (t == tasks.end())
        return;

    auto& task = t->second;
    juce::Logger::writeToLog ("Starting the Dorva update " + task.version);

    // not a queued job: it starts at once, whatever else is being downloaded
    std::vector<JobItem> items { selfUpdateItemFor (task) };
    task.state = TaskState::installing;
    sendChangeMessage();

    auto job = [flag = alive, &model = *this, run = jobRunner(), items = std::move (items), code, generation = selfUpdateGeneration]
    {
        const auto result = run (items, nullptr);
        const auto started = result.started && ! result.codes.empty() && result.codes.front() == 0;

        postIfAlive (flag, [&model, code, started, error = result.error, generation]
                     {
                                             if (started)
                                             {
                                                 // the task stays installing until the program has gone
                                                 if (model.options.quit != nullptr)
                                                     model.options.quit();
                                                 else if (auto* application = juce::JUCEApplicationBase::getInstance())
                                                     application->systemRequestedQuit();

                                                 return;
                                             }

                                             // the user has started the update again meanwhile: the task is the new one's
                                             if (generation != model.selfUpdateGeneration)
                                                 return;

                                             model.failTask (code, error == "declined" ? tr ("Installation needs the administrator's permission. Try again and confirm it.")
                                                                                       : tr ("The update could not start.")); });
    };

    if (! juce::Thread::launch (std::move (job)))
        failTask (code, tr ("The update could not start."));
}
} // namespace dorva
