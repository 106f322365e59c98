#include "base/Account.h"
#include "base/JsonText.h"
#include "base/ProgramConstants.h"
#include "base/Settings.h"
#include "base/ValidationRules.h"
#include "model/Api.h"
#include "model/Catalogue.h"
#include "model/Session.h"

#include "FuzzInput.h"
#include "JsonChecks.h"

#include <cstddef>
#include <cstdint>

// The catalogue, account, settings and session texts come from the server and from files the
// user can edit: parsing must hold up for any JSON, also nested far too deeply, and keep the
// records' rules.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto input = dorva::fuzz::jsonInputText (data, size);

    if (! input.has_value())
        return -1;

    const auto& text = *input;

    // the value as the program meets it: an answer through the client, or a member of
    // library.json, which may be any JSON value
    const auto answer = dorva::classifyAnswer (true, 200, text);

    if (answer.isSuccess() != dorva::isJsonObject (answer.json) || (answer.isSuccess() && dorva::fuzz::depthOf (answer.json) > dorva::maxJsonDepth))
        __builtin_trap();

    const auto json = dorva::fuzz::checkedParse ("{\"catalog\": " + text + "\n}")["catalog"];
    dorva::fuzz::checkedParse (text);

    dorva::InstalledProduct record;
    record.product = "a";
    record.valid = true;

    dorva::Catalogue catalogue;
    dorva::parseCatalogue (catalogue, json, { { "a", record } }, { { "b", "hash" } });

    if (! catalogue.catalogueLoaded)
        __builtin_trap();

    for (const auto& product : catalogue.products)
    {
        if (! dorva::isValidProductCode (product.code) || (product.accent >> 24) != 0xff)
            __builtin_trap();

        if (product.installed.has_value() != (product.code == "a") || product.installedByDorva.isNotEmpty() != (product.code == "b"))
            __builtin_trap();

        if (dorva::findProduct (catalogue, product.code) == nullptr)
            __builtin_trap();
    }

    if (catalogue.latestDorvaVersion.isNotEmpty() && ! dorva::isNewerVersion (catalogue.latestDorvaVersion, dorva::programVersion))
        __builtin_trap();

    if (catalogue.dorvaCode.isNotEmpty() && ! dorva::isValidProductCode (catalogue.dorvaCode))
        __builtin_trap();

    dorva::Account account { "kept@example.com", "Kept" };
    dorva::parseAccount (account, json);

    if (json.getDynamicObject() == nullptr && account.email != "kept@example.com")
        __builtin_trap();

    const auto settings = dorva::parseSettings (text);

    if (settings.language != "auto" && settings.language != "en" && settings.language != "pl")
        __builtin_trap();

    if (dorva::parseSettings (dorva::settingsJson (settings)) != settings)
        __builtin_trap();

    const auto session = dorva::parseSession (text);
    const auto again = dorva::parseSession (dorva::sessionJson (session));

    if (again.token != session.token || again.email != session.email)
        __builtin_trap();

    return 0;
}
