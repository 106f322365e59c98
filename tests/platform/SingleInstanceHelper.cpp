// The other process of the single-instance tests: a later start, a first instance, or a client
// that does not keep to the message format.
//
//   probe APP                    exit 10 when first, 11 when not
//   send APP LINE-FILE TIMEOUT   hands the file's UTF-8 text over: exit 0 when taken, 1 when not,
//                                10 when this process was first itself
//   hold APP OUT-FILE            first: writes "first" into OUT-FILE.ready, listens and appends each
//                                line it gets to OUT-FILE (one line of JSON each) until killed;
//                                not first: writes "second" into OUT-FILE.ready and exits 11
//   hostile APP KIND READY-FILE  connects to the channel as another program would, sends KIND's
//                                bytes, writes READY-FILE, then waits up to 10 s for an answer:
//                                exit 0 when the instance closed the connection without one,
//                                4 when it answered, 3 when no connection was made, 5 on timeout
//   squat APP READY-FILE         makes a pipe of the channel's name first (as another program
//                                could), writes READY-FILE and waits until killed

#include "platform/SingleInstance.h"

#include <juce_events/juce_events.h>

namespace
{
using dorva::platform::SingleInstance;

int probe (const juce::String& app)
{
    return SingleInstance (app).isFirst() ? 10 : 11;
}

int send (const juce::String& app, const juce::File& lineFile, int timeoutMs)
{
    SingleInstance instance (app);

    if (instance.isFirst())
        return 10;

    juce::MemoryBlock line;
    lineFile.loadFileAsData (line);
    return instance.sendToFirst (juce::String::fromUTF8 ((const char*) line.getData(), (int) line.getSize()), timeoutMs) ? 0 : 1;
}

int hold (const juce::String& app, const juce::File& out)
{
    SingleInstance instance (app);
    const auto ready = out.withFileExtension ("ready");

    if (! instance.isFirst())
    {
        ready.replaceWithText ("second");
        return 11;
    }

    instance.listen ([out] (const juce::String& line)
                     { out.appendText (juce::JSON::toString (line, true) + "\n", false, false, "\n"); });
    ready.replaceWithText ("first");

    while (true)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
}

juce::MemoryBlock header (juce::uint32 announced)
{
    juce::MemoryBlock bytes ("orl1", 4);
    juce::MemoryOutputStream length;
    length.writeInt ((int) announced); // little-endian
    bytes.append (length.getData(), length.getDataSize());
    return bytes;
}

/** What each kind of hostile client sends. */
juce::MemoryBlock hostileBytes (const juce::String& kind)
{
    if (kind == "garbage")
        return juce::MemoryBlock ("GET / HTTP/1.1\r\nHost: x\r\n\r\n", 27);

    if (kind == "huge-length")
        return header (0xffffffffu);

    if (kind == "over-limit")
    {
        auto bytes = header ((juce::uint32) dorva::platform::maxInstanceMessageBytes + 1);
        bytes.setSize (bytes.getSize() + dorva::platform::maxInstanceMessageBytes + 1, true);
        return bytes;
    }

    if (kind == "short")
    {
        auto bytes = header (100);
        bytes.append ("orlvane://x", 11);
        return bytes;
    }

    if (kind == "bad-utf8")
    {
        auto bytes = header (2);
        bytes.append ("\xc0\xaf", 2);
        return bytes;
    }

    if (kind == "zero-byte")
    {
        auto bytes = header (3);
        bytes.append ("a\0b", 3);
        return bytes;
    }

    return {}; // "silent"
}

int hostile (const juce::String& app, const juce::String& kind, const juce::File& ready)
{
    const auto identity = dorva::platform::currentInstanceIdentity();

    if (! identity.has_value())
        return 3;

    // JUCE's pipes live under \\.\pipe\ as well: an ordinary other program's client
    juce::NamedPipe pipe;

    if (! pipe.openExisting (dorva::platform::instanceObjectName (app, *identity)))
        return 3;

    const auto bytes = hostileBytes (kind);

    if (bytes.getSize() > 0)
        pipe.write (bytes.getData(), (int) bytes.getSize(), 2000);

    ready.replaceWithText (kind);
    const auto start = juce::Time::getMillisecondCounter();
    char answer = 0;

    if (pipe.read (&answer, 1, 10000) == 1)
        return 4;

    return juce::Time::getMillisecondCounter() - start < 9000 ? 0 : 5;
}

int squat (const juce::String& app, const juce::File& ready)
{
    const auto identity = dorva::platform::currentInstanceIdentity();
    juce::NamedPipe pipe;

    if (! identity.has_value() || ! pipe.createNewPipe (dorva::platform::instanceObjectName (app, *identity), true))
        return 3;

    ready.replaceWithText ("squatting");

    while (true)
        juce::Thread::sleep (1000);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::StringArray args (argv + 1, argc - 1);
    const auto& mode = args[0];

    if (mode == "probe" && args.size() == 2)
        return probe (args[1]);

    if (mode == "send" && args.size() == 4)
        return send (args[1], juce::File (args[2]), args[3].getIntValue());

    if (mode == "hold" && args.size() == 3)
        return hold (args[1], juce::File (args[2]));

    if (mode == "hostile" && args.size() == 4)
        return hostile (args[1], args[2], juce::File (args[3]));

    if (mode == "squat" && args.size() == 3)
        return squat (args[1], juce::File (args[2]));

    return 64;
}
