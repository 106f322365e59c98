#include "app/DorvaApplication.h"

#include "app/AppLog.h"
#include "app/CommandLine.h"
#include "app/PaintReport.h"
#include "app/SecondStart.h"
#include "app/StartUpFiles.h"
#include "base/DataFolders.h"
#include "base/ProgramConstants.h"
#include "install/InstallerRunner.h"
#include "install/SystemIntegration.h"
#include "ui/MainComponent.h"

namespace
{
dorva::CommandLine ownCommandLine()
{
    return dorva::parseCommandLine (juce::JUCEApplicationBase::getCommandLineParameterArray(), dorva::isProcessElevated());
}

/** How long a later start waits for the running program to take its command line. */
constexpr int handOverTimeoutMs = 5000;
} // namespace

DorvaApplication::DorvaApplication() = default;
DorvaApplication::~DorvaApplication() = default;

const juce::String DorvaApplication::getApplicationName()
{
    return dorva::applicationName;
}

const juce::String DorvaApplication::getApplicationVersion()
{
    return dorva::programVersion;
}

// JUCE's own single instance is never used (see dorva::platform::SingleInstance): its Windows
// lock is a Global\ mutex, one for every user's session, so a second user logged on could not
// start the program, and it hands command lines over by broadcasting them to every JUCE
// program's window in the session. JUCE is told that any number may run; becomeSingleInstance
// keeps it to one per user logon.
bool DorvaApplication::moreThanOneInstanceAllowed()
{
    return true;
}

void DorvaApplication::initialise (const juce::String&)
{
    const auto commandLine = ownCommandLine();

    if (commandLine.mode == dorva::LaunchMode::runner)
    {
        setApplicationReturnValue (dorva::runInstallers (commandLine.job, commandLine.workdir));
        quit();
        return;
    }

    if (commandLine.mode == dorva::LaunchMode::refused)
    {
        setApplicationReturnValue (2);
        quit();
        return;
    }

    // an explicit other home for the desktop program's files (tests, a portable copy); the
    // runner above never reads them
    const auto root = juce::SystemStats::getEnvironmentVariable ("ORLVANE_DATA_ROOT", {});
    const auto dataRoot = juce::File::isAbsolutePath (root) ? juce::File (root) : juce::File();

    if (dataRoot != juce::File())
        dorva::setDataRoot (dataRoot);

    // where a measured start-up spends its time, step by step
    const auto report = dorva::paintReportFile();
    dorva::reportPaint (report, "step-initialise");

    if (! becomeSingleInstance (dataRoot))
    {
        setApplicationReturnValue (0);
        quit();
        return;
    }

    dorva::reportPaint (report, "step-single-instance");

    logger = dorva::moveOldDataAndOpenLog();
    juce::Logger::setCurrentLogger (logger.get());

    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    dorva::registerLinkScheme();
    dorva::reportPaint (report, "step-log-and-link");

    model = std::make_unique<dorva::Dorva>();
    dorva::reportPaint (report, "step-model");
    singleInstance->listen ([this] (const juce::String& text)
                            { anotherInstanceStarted (text); });

    dorva::setLaunchAtLogin (model->getSettings().launchAtLogin);

    auto content = std::make_unique<dorva::ui::MainComponent> (*model);
    dorva::reportPaint (report, "step-views");
    watchFirstPaint (*content);
    window = std::make_unique<DorvaWindow> (*model, std::move (content));
    dorva::reportPaint (report, "step-window");
    tray = std::make_unique<DorvaTray> (*model);
    tray->onOpen = [this]
    { showWindow(); };

    if (! commandLine.background)
        showWindow();

    if (commandLine.mode == dorva::LaunchMode::withLink)
    {
        showWindow();
        model->handleLink (commandLine.link);
    }

    dorva::reportPaint (report, "step-shown");
}

bool DorvaApplication::becomeSingleInstance (const juce::File& dataRoot)
{
    singleInstance = std::make_unique<dorva::platform::SingleInstance> (dorva::instanceName (getApplicationName(), dataRoot));

    if (singleInstance->isFirst())
        return true;

    singleInstance->sendToFirst (getCommandLineParameters(), handOverTimeoutMs);
    singleInstance.reset();
    return false;
}

void DorvaApplication::shutdown()
{
    // no later start is taken any more while the program comes down
    singleInstance.reset();
    tray.reset();
    window.reset();
    model.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Logger::setCurrentLogger (nullptr);
}

void DorvaApplication::anotherInstanceStarted (const juce::String& commandLineText)
{
    if (model == nullptr)
        return;

    const auto action = dorva::secondStartAction (commandLineText);

    if (! action.showWindow)
        return;

    showWindow();

    if (action.link.isNotEmpty())
        model->handleLink (action.link);
}

void DorvaApplication::watchFirstPaint (dorva::ui::MainComponent& content)
{
    const auto report = dorva::paintReportFile();

    if (report == juce::File())
        return;

    // the first paint that shows cards: the library as a user first sees it
    auto& library = content.getLibraryPage();
    library.onPainted = [report, &library, done = false]() mutable
    {
        if (! done && ! library.getCards().empty())
        {
            done = true;
            dorva::reportPaint (report, "library");
        }
    };
}

void DorvaApplication::showWindow()
{
    ::showWindow (window.get());
}
