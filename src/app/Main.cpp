#include "app/AppLog.h"
#include "app/CommandLine.h"
#include "install/InstallerRunner.h"
#include "model/DataFolders.h"
#include "model/ProgramConstants.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DorvaApplication : public juce::JUCEApplication
{
public:
    DorvaApplication() = default;
    ~DorvaApplication() override = default;

    const juce::String getApplicationName() override { return dorva::applicationName; }
    const juce::String getApplicationVersion() override { return dorva::programVersion; }

    bool moreThanOneInstanceAllowed() override
    {
        const auto mode = ownCommandLine().mode;
        return mode == dorva::LaunchMode::runner || mode == dorva::LaunchMode::refused;
    }

    void initialise (const juce::String&) override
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
        if (const auto root = juce::SystemStats::getEnvironmentVariable ("ORLVANE_DATA_ROOT", {}); juce::File::isAbsolutePath (root))
            dorva::setDataRoot (root);

        logger = dorva::openLog();
        juce::Logger::setCurrentLogger (logger.get());

        // The desktop program has no window yet: it starts, writes its banner and ends.
        quit();
    }

    void shutdown() override
    {
        juce::Logger::setCurrentLogger (nullptr);
    }

    void anotherInstanceStarted (const juce::String&) override {}

private:
    static dorva::CommandLine ownCommandLine()
    {
        return dorva::parseCommandLine (getCommandLineParameterArray(), dorva::isProcessElevated());
    }

    std::unique_ptr<juce::FileLogger> logger;
};

START_JUCE_APPLICATION (DorvaApplication)
