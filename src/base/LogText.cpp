#include "base/LogText.h"

namespace dorva
{
juce::String escapedForLog (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c == '\r')
            result << "\\r";
        else if (c == '\n')
            result << "\\n";
        else if (c == '\t')
            result << "\\t";
        else if (c < 0x20 || c == 0x7f)
            result << "\\x" << juce::String::toHexString ((int) c).paddedLeft ('0', 2);
        else if ((c >= 0x80 && c <= 0x9f) || c == 0x2028 || c == 0x2029)
            result << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
        else
            result += c;
    }

    return result;
}
} // namespace dorva
