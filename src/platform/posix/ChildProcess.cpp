#include "platform/ChildProcess.h"

namespace dorva::platform
{
// The native build only serves tests of the platform-free layers; it runs no installers.
int runProcess (const juce::String&, const juce::String&, bool, const Environment*)
{
    return -1;
}
} // namespace dorva::platform
