#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace dorva::platform
{
/** Whose single-instance lock and channel they are: the user (the text form of the process
    token's user SID) and the Windows session the process runs in. */
struct InstanceIdentity
{
    juce::String userSid;
    juce::uint32 sessionId = 0;
};

/** The name that the lock and the channel of one program share for one user in one session:
    the program's name (letters, digits and dots kept, every other byte of its UTF-8 written as
    "_" and two hexadecimal digits), "-", the user's SID, "-s" and the session number, e.g.
    "Orlvane_20Audio_20Manager-S-1-5-21-1-2-3-1001-s1". Different programs, users or sessions
    never share a name. Empty when the program's name is empty or the SID is not the text of a
    SID ("S-" followed by groups of digits joined by "-"). */
juce::String instanceObjectName (const juce::String& applicationName, const InstanceIdentity& identity);

/** The lock: a mutex in the session's own namespace ("Local\" and the object name); empty when
    the object name is. */
juce::String instanceLockName (const juce::String& applicationName, const InstanceIdentity& identity);

/** The channel: a local named pipe ("\\.\pipe\" and the object name); pipe names are not
    scoped by session, which is why the name carries the session; empty when the object name is. */
juce::String instancePipeName (const juce::String& applicationName, const InstanceIdentity& identity);

/** The security descriptor (SDDL) of the lock and the channel: owned by the user, a protected
    access list that grants all access to the user and to the system and none to anybody else;
    empty when the text is not a SID. */
juce::String instanceObjectSecurity (const juce::String& userSid);

/** One message on the channel: the 4 bytes "orl1", the length of the command line's UTF-8 as a
    32-bit little-endian number, then that UTF-8 (without a terminating zero). */
constexpr size_t instanceMessageHeaderSize = 8;

/** Longer command lines are not handed over (a Windows command line has at most 32767 UTF-16
    units, which need at most 98301 bytes of UTF-8; the program's own forms are far shorter). */
constexpr size_t maxInstanceMessageBytes = 65536;

/** The one byte the running instance answers with once it has taken a command line. */
constexpr char instanceMessageAccepted = 0x06;

/** The message for a command line; nothing when its UTF-8 is longer than the limit. */
std::optional<juce::MemoryBlock> frameInstanceMessage (const juce::String& commandLine);

/** The length a message's header announces; nothing when the header is short, does not begin
    with "orl1" or announces more than the limit. */
std::optional<size_t> instanceMessagePayloadSize (const void* header, size_t headerSize);

/** The command line a message carries; nothing when it is not well-formed UTF-8 (overlong
    forms, surrogates and values above U+10FFFF included) or holds a zero byte. */
std::optional<juce::String> instanceMessageText (const void* payload, size_t payloadSize);
} // namespace dorva::platform
