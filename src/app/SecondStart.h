#pragma once

#include <juce_core/juce_core.h>

namespace dorva
{
/** What the running program does with the command line of a later start. */
struct SecondStart
{
    bool showWindow = false;
    /** The link to hand to the model; empty for none. */
    juce::String link;
};

/** A later start's command-line text, split as the system would and parsed as an unelevated
    process (so a runner form handed over is always refused): nothing for a runner, refused or
    background start; otherwise the window, and for a link start also its link. */
SecondStart secondStartAction (const juce::String& commandLineText);

/** The name of the single-instance lock and channel: the application's name, and for a
    program whose data folders were moved elsewhere (dataRoot not juce::File()) also a short hash
    of that folder, so that programs with separate data never wait on each other. */
juce::String instanceName (const juce::String& applicationName, const juce::File& dataRoot);
} // namespace dorva
