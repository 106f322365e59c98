#pragma once

#include <juce_core/juce_core.h>

namespace dorva
{
/** The deepest nesting of arrays and objects that a JSON text read by the program may have.
    Every format it reads nests a few levels at most; JUCE's parser descends one call per level,
    so a hostile text of some thousand "[" would overflow a thread's stack. */
constexpr int maxJsonDepth = 64;

/** How deep the arrays and objects of a JSON text nest, counted the way JUCE's parser reads the
    text: "[" and "{" outside strings, whose quotes may be double or single, with backslash
    escapes. -1 when the text holds, outside strings, what JUCE's parser reads in a way that this
    count cannot follow (a character that is not ASCII, a "-" not followed by a digit): no JSON
    text does. */
int jsonNestingDepth (const juce::String& text);

/** juce::JSON::parse for every text the program reads, from its own files as from the registry,
    the runner's job and the server: a text nested deeper than maxJsonDepth, or one whose depth
    cannot be counted, is refused before JUCE reads it and gives a void var, as text that is not
    JSON does. */
juce::var parseJson (const juce::String& text);
} // namespace dorva
