#pragma once

// Helpers for tests that drive the model against a reference server of their own (started by a
// ctest fixture through tools/vendor-server/server-ctl.sh, which writes the port into its state
// folder and the e-mailed codes into data/outbox.log).

#include "MessageWait.h"
#include "ServerOutbox.h"
#include "model/Api.h"
#include "model/Dorva.h"

#include <gtest/gtest.h>

namespace dorva::test
{
class ServerUnderTest
{
public:
    explicit ServerUnderTest (juce::File stateFolder)
        : state (std::move (stateFolder))
    {
    }

    juce::String origin() const { return "https://localhost:" + state.getChildFile ("port").loadFileAsString().trim(); }
    juce::String apiBase() const { return origin() + "/api/dorva/v1"; }

    /** The newest code the server e-mailed to the address. */
    juce::String codeFor (const juce::String& email) const { return newestCodeFor (state.getChildFile ("data/outbox.log"), email); }

    /** Makes the server give a test answer for one endpoint, the next `times` calls. */
    void overrideAnswer (const juce::String& endpoint, juce::var parameters, int times = 1) const
    {
        Api control (apiBase());
        parameters.getDynamicObject()->setProperty ("endpoint", endpoint);
        parameters.getDynamicObject()->setProperty ("times", times);
        const auto result = control.post ("test/override", parameters);
        ASSERT_TRUE (result.isSuccess()) << result.error << " " << result.message;
    }

    void clearOverrides() const
    {
        Api control (apiBase());
        control.post ("test/clear-overrides", juce::var (new juce::DynamicObject()));
    }

    const juce::File state;
};

inline void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

inline juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [name, value] : members)
        o->setProperty (name, value);
    return juce::var (o);
}

inline juce::String uniqueEmail (const char* who)
{
    return juce::String (who) + "." + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + "@example.com";
}

/** Signs a model in through the e-mailed code, as the sign-in view does, and waits for the
    first refresh. */
inline void signIn (Dorva& model, const ServerUnderTest& server, const juce::String& email)
{
    bool codeDone = false, signInDone = false;
    ApiResult codeResult, signInResult;

    model.requestCode ("  " + email + " ", [&] (const ApiResult& r)
                       { codeResult = r; codeDone = true; });
    ASSERT_TRUE (runUntil ([&]
                           { return codeDone; }));
    ASSERT_TRUE (codeResult.isSuccess()) << codeResult.error << " " << codeResult.message;

    auto code = server.codeFor (email);
    ASSERT_EQ (code.length(), 6);
    code = code.substring (0, 3) + " " + code.substring (3);

    model.signIn (email, code, [&] (const ApiResult& r)
                  { signInResult = r; signInDone = true; });
    ASSERT_TRUE (runUntil ([&]
                           { return signInDone; }));
    ASSERT_TRUE (signInResult.isSuccess()) << signInResult.error << " " << signInResult.message;
    ASSERT_TRUE (runUntil ([&]
                           { return model.getBusy() == 0 && model.isCatalogueLoaded(); }));
}
} // namespace dorva::test
