#pragma once

#include "SignedRelease.h"

#include <juce_core/juce_core.h>

namespace dorva::test
{
/** The download answer the server gives for the release signed with the build's key. */
inline juce::var signedAnswer()
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("product", signedRelease::productCode);
    o->setProperty ("platform", "windows");
    o->setProperty ("version", signedRelease::version);
    o->setProperty ("url", "https://localhost:8443/files/TestRelease-Setup.exe");
    o->setProperty ("name", "TestRelease-Setup.exe");
    o->setProperty ("sha256", signedRelease::sha256);
    o->setProperty ("size", (juce::int64) signedRelease::size);
    o->setProperty ("signature", signedRelease::signature);
    o->setProperty ("signature_kid", 1);
    return juce::var (o);
}
} // namespace dorva::test
