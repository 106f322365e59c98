#pragma once

#include "base/InstalledProduct.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace dorva
{
/** A product's colour when the catalogue gives none (opaque orange, ARGB). */
inline constexpr juce::uint32 defaultProductAccent = 0xfff28c38;

/** The newest release of a product for this system. */
struct ProductRelease
{
    juce::String version;
    juce::String date;
    bool published = true;
    juce::StringArray notes;
    juce::String fileName;
    juce::String fileSha256;
    juce::int64 fileSize = 0;
};

/** One catalogue entry. */
struct Product
{
    juce::String code;
    juce::String slug;
    juce::String type;
    juce::String status;
    juce::String name;
    juce::String fullName;
    juce::String kind;
    juce::String categoryKey;
    juce::String categoryName;
    juce::String summary;
    juce::String image;
    juce::String url;

    /** 32-bit ARGB; juce::Colour (accent) where it is drawn. */
    juce::uint32 accent = defaultProductAccent;

    /** Absent when the product is not available for this system. */
    std::optional<ProductRelease> release;

    /** What is installed on this computer, attached from the installed-product scan. */
    std::optional<InstalledProduct> installed;

    /** SHA-256 text of the installer this program last installed for the product, or empty. */
    juce::String installedByDorva;
};

/** The catalogue shows it, but it cannot be installed yet. */
inline bool isComingSoon (const Product& product) { return product.status == "coming-soon"; }

/** Only staff see it (the catalogue marks it so). */
inline bool isHidden (const Product& product) { return product.status == "hidden"; }

/** An application rather than a plug-in. */
inline bool isApp (const Product& product) { return product.type == "app"; }
} // namespace dorva
