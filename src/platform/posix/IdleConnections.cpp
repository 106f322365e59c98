#include "platform/IdleConnections.h"

namespace dorva::platform
{
void closeIdleConnections()
{
    // JUCE's curl streams keep no connection beyond their own
}
} // namespace dorva::platform
