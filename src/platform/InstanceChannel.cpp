#include "platform/InstanceChannel.h"

#include <cstring>

namespace dorva::platform
{
namespace
{
    constexpr char magic[] = { 'o', 'r', 'l', '1' };

    /** The longest SID text: "S-1-" with a 48-bit authority and 15 sub-authorities. */
    constexpr int maxSidLength = 184;

    bool isSidText (const juce::String& text)
    {
        if (! text.startsWith ("S-") || text.length() > maxSidLength)
            return false;

        const auto groups = juce::StringArray::fromTokens (text.substring (2), "-", {});

        if (groups.size() < 2)
            return false;

        for (const auto& group : groups)
            if (group.isEmpty() || ! group.containsOnly ("0123456789"))
                return false;

        return true;
    }

    /** Letters, digits and dots stay; every other byte becomes "_" and two hexadecimal digits,
        so the result holds neither "-" (the separator) nor a backslash (not allowed in names). */
    juce::String encodedName (const juce::String& name)
    {
        juce::String result;

        for (const auto* p = name.toRawUTF8(); *p != 0; ++p)
        {
            const auto byte = (unsigned char) *p;

            const auto kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '.';

            if (kept)
                result << (char) byte;
            else
                result << '_' << juce::String::toHexString ((int) byte).paddedLeft ('0', 2);
        }

        return result;
    }

    /** The length of the well-formed UTF-8 sequence at data (RFC 3629), or 0. */
    size_t sequenceLength (const unsigned char* data, size_t available)
    {
        const auto lead = data[0];

        if (lead < 0x80)
            return lead == 0 ? 0 : 1;

        size_t length = 0;
        juce::uint32 value = 0;
        juce::uint32 smallest = 0;

        if ((lead & 0xe0) == 0xc0)
        {
            length = 2;
            value = lead & 0x1f;
            smallest = 0x80;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            length = 3;
            value = lead & 0x0f;
            smallest = 0x800;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            length = 4;
            value = lead & 0x07;
            smallest = 0x10000;
        }
        else
        {
            return 0;
        }

        if (length > available)
            return 0;

        for (size_t i = 1; i < length; ++i)
        {
            if ((data[i] & 0xc0) != 0x80)
                return 0;

            value = (value << 6) | (data[i] & 0x3f);
        }

        const auto isSurrogate = value >= 0xd800 && value <= 0xdfff;
        return value < smallest || value > 0x10ffff || isSurrogate ? 0 : length;
    }
} // namespace

juce::String instanceObjectName (const juce::String& applicationName, const InstanceIdentity& identity)
{
    if (applicationName.isEmpty() || ! isSidText (identity.userSid))
        return {};

    return encodedName (applicationName) + "-" + identity.userSid + "-s" + juce::String (identity.sessionId);
}

juce::String instanceLockName (const juce::String& applicationName, const InstanceIdentity& identity)
{
    const auto object = instanceObjectName (applicationName, identity);
    return object.isEmpty() ? juce::String() : "Local\\" + object;
}

juce::String instancePipeName (const juce::String& applicationName, const InstanceIdentity& identity)
{
    const auto object = instanceObjectName (applicationName, identity);
    return object.isEmpty() ? juce::String() : "\\\\.\\pipe\\" + object;
}

juce::String instanceObjectSecurity (const juce::String& userSid)
{
    if (! isSidText (userSid))
        return {};

    // SY: the local system; P: no access entries inherited from anywhere
    return "O:" + userSid + "D:P(A;;GA;;;SY)(A;;GA;;;" + userSid + ")";
}

std::optional<juce::MemoryBlock> frameInstanceMessage (const juce::String& commandLine)
{
    const auto size = commandLine.getNumBytesAsUTF8();

    if (size > maxInstanceMessageBytes)
        return std::nullopt;

    juce::MemoryBlock message (magic, sizeof (magic));
    juce::uint8 length[4];

    for (int i = 0; i < 4; ++i)
        length[i] = (juce::uint8) ((size >> (8 * i)) & 0xff);

    message.append (length, sizeof (length));
    message.append (commandLine.toRawUTF8(), size);
    return message;
}

std::optional<size_t> instanceMessagePayloadSize (const void* header, size_t headerSize)
{
    if (header == nullptr || headerSize < instanceMessageHeaderSize || std::memcmp (header, magic, sizeof (magic)) != 0)
        return std::nullopt;

    const auto* length = static_cast<const juce::uint8*> (header) + sizeof (magic);
    size_t size = 0;

    for (int i = 3; i >= 0; --i)
        size = (size << 8) | length[i];

    if (size > maxInstanceMessageBytes)
        return std::nullopt;

    return size;
}

std::optional<juce::String> instanceMessageText (const void* payload, size_t payloadSize)
{
    if (payloadSize == 0)
        return juce::String();

    if (payload == nullptr || payloadSize > maxInstanceMessageBytes)
        return std::nullopt;

    const auto* bytes = static_cast<const unsigned char*> (payload);

    for (size_t at = 0; at < payloadSize;)
    {
        const auto length = sequenceLength (bytes + at, payloadSize - at);

        if (length == 0)
            return std::nullopt;

        at += length;
    }

    return juce::String::fromUTF8 (static_cast<const char*> (payload), (int) payloadSize);
}
} // namespace dorva::platform
