#include "app/StartUpFiles.h"

#include "app/AppLog.h"
#include "install/SystemIntegration.h"

namespace dorva
{
std::unique_ptr<juce::FileLogger> moveOldDataAndOpenLog()
{
    // opening the log makes the data folder, after which the old one would never move
    migrateLegacyState();
    return openLog();
}
} // namespace dorva
