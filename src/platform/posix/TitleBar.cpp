#include "platform/TitleBar.h"

namespace dorva::platform
{
// The native build has no Desktop Window Manager: every window keeps its own title bar.
TitleBarResult setDarkTitleBar (void*, juce::uint32)
{
    return {};
}
} // namespace dorva::platform
