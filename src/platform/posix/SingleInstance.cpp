#include "platform/SingleInstance.h"

namespace dorva::platform
{
// The native build runs only the platform-free layers' tests: every process is the first, no
// lock is taken and nothing is handed over.
std::optional<InstanceIdentity> currentInstanceIdentity()
{
    return std::nullopt;
}

struct SingleInstance::Native
{
};

SingleInstance::SingleInstance (const juce::String&)
    : native (std::make_unique<Native>())
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::isFirst() const
{
    return true;
}

bool SingleInstance::sendToFirst (const juce::String&, int)
{
    return false;
}

bool SingleInstance::listen (std::function<void (const juce::String&)>)
{
    return false;
}
} // namespace dorva::platform
