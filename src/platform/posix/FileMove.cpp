#include "platform/FileMove.h"

#include <cstdio>

namespace dorva::platform
{
bool moveFileOver (const juce::String& source, const juce::String& target)
{
    return source.isNotEmpty() && target.isNotEmpty() && std::rename (source.toRawUTF8(), target.toRawUTF8()) == 0;
}
} // namespace dorva::platform
