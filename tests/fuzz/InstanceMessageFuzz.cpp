#include "platform/InstanceChannel.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Any process of the user's session can connect to the running instance's channel and write
// whatever it likes: the reader takes the header, then the payload it announces, then the text.
// Whatever arrives is refused or read as a command line that frames again to the same bytes.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace dorva::platform;

    const auto announced = instanceMessagePayloadSize (data, size);

    if (! announced.has_value())
    {
        if (size >= instanceMessageHeaderSize && std::memcmp (data, "orl1", 4) == 0)
        {
            const auto length = (std::size_t) data[4] | ((std::size_t) data[5] << 8) | ((std::size_t) data[6] << 16) | ((std::size_t) data[7] << 24);

            if (length <= maxInstanceMessageBytes)
                __builtin_trap();
        }

        return 0;
    }

    if (*announced > maxInstanceMessageBytes || size < instanceMessageHeaderSize)
        __builtin_trap();

    // the reader waits for the announced bytes; an input with fewer stands for a client that
    // went away, and one with more for a client that wrote on
    const auto available = size - instanceMessageHeaderSize;
    const auto payloadSize = *announced < available ? *announced : available;
    const auto text = instanceMessageText (data + instanceMessageHeaderSize, payloadSize);

    if (! text.has_value())
        return 0;

    const auto framed = frameInstanceMessage (*text);

    if (! framed.has_value() || framed->getSize() != instanceMessageHeaderSize + payloadSize
        || std::memcmp (framed->getData(), data, 4) != 0
        || std::memcmp (static_cast<const char*> (framed->getData()) + instanceMessageHeaderSize, data + instanceMessageHeaderSize, payloadSize) != 0)
        __builtin_trap();

    if (payloadSize == *announced && std::memcmp (framed->getData(), data, instanceMessageHeaderSize) != 0)
        __builtin_trap();

    if (text->containsChar (0))
        __builtin_trap();

    return 0;
}
