// The program's HTTPS stack (juce::URL over WinINet) under Wine against the reference server:
// the prefix trusts the development CA, and only that CA.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
int portOf (const char* server)
{
    return juce::File (ORLVANE_VENDOR_SERVER_STATE).getChildFile (server).getChildFile ("port").loadFileAsString().getIntValue();
}

struct Fetched
{
    int status = 0;
    juce::MemoryBlock bytes;
    juce::String body;
};

Fetched fetch (const juce::String& address, const juce::String& headers = {})
{
    Fetched result;
    auto stream = juce::URL (address).createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                             .withExtraHeaders (headers)
                                                             .withConnectionTimeoutMs (20000)
                                                             .withNumRedirectsToFollow (0)
                                                             .withStatusCode (&result.status));

    if (stream != nullptr)
    {
        stream->readIntoMemoryBlock (result.bytes);
        result.body = result.bytes.toString();
    }

    return result;
}

/** A POST; with a token, it claims the machine that the token was granted to, as the program does. */
juce::var postJson (const juce::String& address, const juce::var& body, const juce::String& token = {}, const juce::String& machine = {})
{
    juce::WebInputStream stream (juce::URL (address).withPOSTData (juce::JSON::toString (body, true)), true);
    stream.withExtraHeaders ("Accept: application/json\r\nContent-Type: application/json\r\n" + (token.isEmpty() ? juce::String() : "Authorization: Bearer " + token + "\r\nX-Dorva-Machine: " + machine + "\r\n"))
        .withConnectionTimeout (20000)
        .withNumRedirectsToFollow (0);
    return stream.connect (nullptr) ? juce::JSON::parse (stream.readEntireStreamAsString()) : juce::var();
}

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* o = new juce::DynamicObject();

    for (const auto& [name, value] : members)
        o->setProperty (name, value);

    return juce::var (o);
}

/** The installer address that the server gives a signed-in account for the product, as the
    program asks for it (the server signs the address; the plain one serves nothing). */
juce::String downloadAddressOf (const juce::String& origin, const juce::String& product)
{
    const auto api = origin + "/api/dorva/v1/";
    const juce::String email = "wine-https@example.com";
    postJson (api + "code", object ({ { "email", email } }));

    juce::String code;
    juce::StringArray mails;
    mails.addLines (juce::File (ORLVANE_VENDOR_SERVER_STATE).getChildFile ("main/data/outbox.log").loadFileAsString());

    for (const auto& line : mails)
        if (const auto mail = juce::JSON::parse (line); mail["to"].toString() == email)
            code = mail["code"].toString();

    const auto machine = juce::String::repeatedString ("a", 64);
    const auto signedIn = postJson (api + "sign-in", object ({ { "machine", machine }, { "email", email }, { "code", code } }));
    const auto token = signedIn["session"].toString();
    return postJson (api + "download", object ({ { "product", product }, { "platform", "windows" } }), token, machine)["url"].toString();
}
} // namespace

TEST (WineHttps, TrustsTheDevelopmentCaOfItsPrefix)
{
    const auto port = portOf ("main");
    ASSERT_GT (port, 0) << "the vendor_server fixture did not start";

    // a host name: Wine 8's WinINet matches the certificate's DNS names only, never its IP addresses
    const auto origin = "https://localhost:" + juce::String (port);
    const auto echo = fetch (origin + "/api/dorva/v1/test/echo", "Accept: application/json\r\nX-Dorva-Version: 1.0.0.4\r\n");
    ASSERT_EQ (echo.status, 200);
    const auto json = juce::JSON::parse (echo.body);
    EXPECT_EQ (json["headers"]["X-Dorva-Version"].toString(), "1.0.0.4") << echo.body;
    EXPECT_FALSE (json["headers"].hasProperty ("Authorization"));

    const auto picture = fetch (origin + "/pictures/aurora-reverb.png");
    EXPECT_EQ (picture.status, 200);
    ASSERT_GT (picture.bytes.getSize(), 8u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (picture.bytes.getData()) + 1, 3), "PNG");

    // an installer whose name has blanks and brackets, by the address the server gives for it
    const auto address = downloadAddressOf (origin, "tidal-delay");
    ASSERT_TRUE (address.startsWith (origin + "/files/Tidal%20Delay%203.0.1%20Setup%20%28x64%29.exe?")) << address;
    const auto installer = fetch (address);
    EXPECT_EQ (installer.status, 200);
    // the whole file that the server has, a sample installer or its placeholder
    juce::MemoryBlock served;
    ASSERT_TRUE (juce::File (ORLVANE_VENDOR_SERVER_STATE).getChildFile ("main/data/files/Tidal Delay 3.0.1 Setup (x64).exe").loadFileAsData (served));
    EXPECT_GT (served.getSize(), 0u);
    EXPECT_TRUE (installer.bytes == served);

    // redirects are not followed, so the 302 itself arrives
    const auto moved = fetch ("https://localhost:" + juce::String (port) + "/api/dorva/v1/test/redirect-302");
    EXPECT_EQ (moved.status, 302);
}

TEST (WineHttps, RefusesAServerFromAnUnknownCa)
{
    const auto port = portOf ("stranger");
    ASSERT_GT (port, 0) << "the stranger_server fixture did not start";

    // it does listen, so only its certificate can be the reason for the refusal
    juce::StreamingSocket socket;
    ASSERT_TRUE (socket.connect ("localhost", port, 5000));
    socket.close();

    const auto answer = fetch ("https://localhost:" + juce::String (port) + "/api/dorva/v1/test/echo");
    EXPECT_EQ (answer.status, 0);
    EXPECT_TRUE (answer.body.isEmpty());
}
