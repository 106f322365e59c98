#pragma once

#include "platform/InstanceChannel.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>

namespace dorva::platform
{
/** This process's user and session as the lock and channel names carry them; nothing when the
    process token cannot be read (always on the native build). */
std::optional<InstanceIdentity> currentInstanceIdentity();

/** One desktop program per user logon: the first start holds the lock, a later start of the
    same user in the same session hands its command line to it and ends.

    JUCE's own mechanism (moreThanOneInstanceAllowed, anotherInstanceStarted) is not used: on
    Windows its lock is a Global\ mutex named after the application, shared by every user's
    session, so while one user runs the program a second user logged on at the same time could
    never start it; and it hands the command line over by a WM_COPYDATA broadcast to the message
    window of every JUCE program in the session, so other programs could read our command lines
    and send us theirs.

    Here the lock is a mutex in the session's own Local\ namespace, and the channel a local
    named pipe; both names carry the user's SID and the session (instanceObjectName), both
    objects allow only the user and the system in (instanceObjectSecurity). The pipe refuses
    remote clients and is made as the first instance of its name, so a program that made it
    beforehand is noticed instead of joined. Each side checks that the process at the other end
    belongs to the same user and session before it sends or takes a line. A message is one
    length-prefixed UTF-8 command line of at most maxInstanceMessageBytes, which a client has to
    deliver within one second; anything else is dropped and the instance listens on.

    When the user's identity cannot be read or the lock cannot be made, the process counts as the
    first and listens for nothing: the program still starts, it only does not hand over. The
    native build is always first and hands nothing over. */
class SingleInstance
{
public:
    /** Takes the lock of this application for this user and session, or finds it taken. */
    explicit SingleInstance (const juce::String& applicationName);
    ~SingleInstance();

    /** True when this process is the first of this user's logon (it holds the lock). */
    bool isFirst() const;

    /** Hands the command line to the first instance, waiting at most timeoutMs in all; true once
        it has taken the line. False in the first instance itself, when the line is too long, and
        when no instance of this user and session answered in time (a line may still have been
        taken just as the time ran out). */
    bool sendToFirst (const juce::String& commandLine, int timeoutMs);

    /** In the first instance: from now on, while this object lives, every command line that a
        later start sends arrives at onCommandLine on the message thread, in the order sent; none
        arrives after the object is gone (destroy it on the message thread). False, and nothing
        arrives, when this process is not the first, its channel could not be made, or it
        already listens. */
    bool listen (std::function<void (const juce::String&)> onCommandLine);

private:
    struct Native;
    std::unique_ptr<Native> native;

    JUCE_DECLARE_NON_COPYABLE (SingleInstance)
};
} // namespace dorva::platform
