#include "DemoData.h"

#include "FileUtilities.h"
#include "Json.h"
#include "RgbImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orlvane::vendor
{
namespace
{
    Json texts (const char* en, const char* pl)
    {
        return Json { { "en", en }, { "pl", pl } };
    }

    Json notes (std::initializer_list<const char*> en, std::initializer_list<const char*> pl)
    {
        Json result { { "en", Json::array() }, { "pl", Json::array() } };

        for (const auto* n : en)
            result["en"].push_back (n);

        for (const auto* n : pl)
            result["pl"].push_back (n);

        return result;
    }

    Json release (const char* version, const char* date, const char* file, Json releaseNotes, bool published = true)
    {
        return Json { { "version", version }, { "date", date }, { "published", published }, { "notes", std::move (releaseNotes) }, { "file", file } };
    }

    Json category (const char* key, const char* en, const char* pl)
    {
        return Json { { "key", key }, { "name", texts (en, pl) } };
    }

    struct DemoProduct
    {
        Json definition;
        int pictureStyle;
        std::size_t installerSize; // per release file
    };

    std::vector<DemoProduct> demoProducts()
    {
        std::vector<DemoProduct> list;

        list.push_back ({ Json { { "code", "aurora-reverb" },
                                 { "slug", "aurora-reverb" },
                                 { "type", "plugin" },
                                 { "status", "" },
                                 { "name", "Aurora Reverb" },
                                 { "full_name", "Orlvane Aurora Reverb" },
                                 { "kind", texts ("Algorithmic reverb", "Pogłos algorytmiczny") },
                                 { "category", category ("reverb", "Reverb", "Pogłos") },
                                 { "summary", texts ("Lush halls, tight rooms and shimmering plates from one clear panel, with a freeze button for endless tails.", "Przestronne sale, ciasne pokoje i lśniące płyty w jednym przejrzystym panelu, z przyciskiem zamrożenia dla nieskończonych ogonów.") },
                                 { "image", "aurora-reverb.png" },
                                 { "accent", "#5b8def" },
                                 { "releases",
                                   { { "windows", release ("2.1.0", "2024-03-12", "AuroraReverb-2.1.0-Setup.exe", notes ({ "New shimmer mode.", "Lower CPU use at high sample rates." }, { "Nowy tryb shimmer.", "Mniejsze użycie procesora przy wysokich częstotliwościach próbkowania." })) },
                                     { "macos", release ("2.1.0", "2024-03-12", "AuroraReverb-2.1.0.pkg", notes ({ "New shimmer mode." }, { "Nowy tryb shimmer." })) } } } },
                          0,
                          96 * 1024 });

        list.push_back ({ Json { { "code", "ember-drive" },
                                 { "slug", "ember-drive" },
                                 { "type", "plugin" },
                                 { "status", "" },
                                 { "name", "Ember Drive" },
                                 { "full_name", "Orlvane Ember Drive" },
                                 { "kind", texts ("Tape and tube saturation", "Saturacja taśmowa i lampowa") },
                                 { "category", category ("saturation", "Saturation", "Saturacja") },
                                 { "summary", texts ("Warmth from a gentle glow to a full burn: three circuits, a tone tilt and an output that always matches the input level.", "Ciepło od delikatnego żaru po pełny ogień: trzy obwody, pochylenie barwy i wyjście zawsze dopasowane do poziomu wejścia.") },
                                 { "image", "ember-drive.png" },
                                 { "accent", "#f25f3a" },
                                 { "releases", { { "windows", release ("1.4.2", "2024-01-30", "EmberDrive-1.4.2-Setup.exe", notes ({ "Fixes a click when bypassing." }, { "Usuwa trzask przy omijaniu efektu." })) } } } },
                          1,
                          72 * 1024 });

        list.push_back ({ Json { { "code", "tidal-delay" },
                                 { "slug", "tidal-delay" },
                                 { "type", "plugin" },
                                 { "status", "" },
                                 { "name", "Tidal Delay" },
                                 { "full_name", "Orlvane Tidal Delay" },
                                 { "kind", texts ("Modulated stereo delay", "Modulowane opóźnienie stereo") },
                                 { "category", category ("delay", "Delay", "Opóźnienie") },
                                 { "summary", texts ("Echoes that drift like the tide: tempo-synced taps, wow and flutter, and a ducker that keeps the vocal in front.", "Echa dryfujące jak przypływ: repetycje zsynchronizowane z tempem, kołysanie i drżenie oraz ducker, który trzyma wokal z przodu.") },
                                 { "image", "tidal-delay.jpg" },
                                 { "accent", "#2ec4b6" },
                                 { "releases", { { "windows", release ("3.0.1", "2024-04-02", "Tidal Delay 3.0.1 Setup (x64).exe", notes ({ "Ping-pong mode.", "Presets from the 2.x series are kept." }, { "Tryb ping-pong.", "Presety z serii 2.x są zachowane." })) } } } },
                          2,
                          128 * 1024 });

        list.push_back ({ Json { { "code", "vela-synth" },
                                 { "slug", "vela-synth" },
                                 { "type", "plugin" },
                                 { "status", "" },
                                 { "name", "Vela" },
                                 { "full_name", "Orlvane Vela Wavetable Synthesiser" },
                                 { "kind", texts ("Wavetable synthesiser", "Syntezator tablicowy") },
                                 { "category", category ("instrument", "Instruments", "Instrumenty") },
                                 { "summary", texts ("Two wavetable oscillators, a sub, a morphing filter and 400 presets for pads, basses and leads.", "Dwa oscylatory tablicowe, sub, przenikający filtr i 400 presetów na plamy, basy i partie solowe.") },
                                 { "image", "vela-synth.png" },
                                 { "accent", "#9b5de5" },
                                 { "releases", { { "windows", release ("1.0.0", "2023-11-20", "Vela-1.0.0-Setup.exe", notes ({ "First release." }, { "Pierwsze wydanie." })) } } } },
                          3,
                          160 * 1024 });

        list.push_back ({ Json { { "code", "loom-studio" },
                                 { "slug", "loom-studio" },
                                 { "type", "app" },
                                 { "status", "" },
                                 { "name", "Loom Studio" },
                                 { "full_name", "Orlvane Loom Studio" },
                                 { "kind", texts ("Sample editor", "Edytor sampli") },
                                 { "category", category ("apps", "Applications", "Aplikacje") },
                                 { "summary", texts ("Cut, loop and weave samples into kits, with batch export for every format your sampler reads.", "Tnij, zapętlaj i splataj sample w zestawy, z eksportem wsadowym do każdego formatu, który czyta Twój sampler.") },
                                 { "image", "loom-studio.gif" },
                                 { "accent", "#f2b134" },
                                 { "releases", { { "windows", release ("5.2.0", "2024-02-14", "LoomStudio-5.2.0-Setup.exe", notes ({ "Batch export.", "Dark theme follows Windows." }, { "Eksport wsadowy.", "Ciemny motyw podąża za Windows." })) } } } },
                          4,
                          200 * 1024 });

        list.push_back ({ Json { { "code", "meridian-eq" },
                                 { "slug", "meridian-eq" },
                                 { "type", "plugin" },
                                 { "status", "coming-soon" },
                                 { "name", "Meridian EQ" },
                                 { "full_name", "Orlvane Meridian Dynamic EQ" },
                                 { "kind", texts ("Dynamic equaliser", "Korektor dynamiczny") },
                                 { "category", category ("eq", "Equaliser", "Korektor") },
                                 { "summary", texts ("Eight dynamic bands that only act when the music asks for it. Coming this summer.", "Osiem dynamicznych pasm, które działają tylko wtedy, gdy muzyka tego wymaga. Już tego lata.") },
                                 { "image", "meridian-eq.png" },
                                 { "accent", "#4cc9f0" } },
                          5,
                          0 });

        list.push_back ({ Json { { "code", "quarry-lab" },
                                 { "slug", "quarry-lab" },
                                 { "type", "plugin" },
                                 { "status", "hidden" },
                                 { "name", "Quarry Lab" },
                                 { "full_name", "Orlvane Quarry Lab (staff preview)" },
                                 { "kind", texts ("Experimental granular processor", "Eksperymentalny procesor granularny") },
                                 { "category", category ("utility", "Utilities", "Narzędzia") },
                                 { "summary", texts ("A granular playground for the team to try before anyone else. Not for customers yet.", "Granularny plac zabaw dla zespołu, do wypróbowania przed wszystkimi. Jeszcze nie dla klientów.") },
                                 { "image", "quarry-lab.png" },
                                 { "accent", "#8d99ae" },
                                 { "releases", { { "windows", release ("0.9.0-beta", "2024-04-20", "QuarryLab-0.9.0-beta-Setup.exe", notes ({ "Staff preview." }, { "Wersja podglądowa dla zespołu." }), false) } } } },
                          6,
                          48 * 1024 });

        list.push_back ({ Json { { "code", "harbor-tuner" },
                                 { "slug", "harbor-tuner" },
                                 { "type", "app" },
                                 { "status", "" },
                                 { "name", "Harbor Tuner" },
                                 { "full_name", "Orlvane Harbor Tuner" },
                                 { "kind", texts ("Tuner and analyser", "Stroik i analizator") },
                                 { "category", category ("apps", "Applications", "Aplikacje") },
                                 { "summary", texts ("A strobe tuner and spectrum analyser for the studio wall. Available for macOS only.", "Stroik stroboskopowy i analizator widma na ścianę studia. Dostępny tylko dla macOS.") },
                                 { "image", "harbor-tuner.png" },
                                 { "accent", "#90be6d" },
                                 { "releases", { { "macos", release ("1.2.0", "2023-09-05", "HarborTuner-1.2.0.pkg", notes ({ "Strobe view." }, { "Widok stroboskopowy." })) } } } },
                          7,
                          64 * 1024 });

        return list;
    }

    Json demoManager()
    {
        return Json { { "code", "orlvane-audio-manager" },
                      { "name", "Orlvane Audio Manager" },
                      { "releases", { { "windows", release ("1.0.0.4", "2024-04-25", "OrlvaneAudioManager-1.0.0.4-Setup.exe", notes ({ "The current release." }, { "Bieżące wydanie." })) } } } };
    }

    struct Rgb
    {
        float r, g, b;
    };

    Rgb parseAccent (const std::string& accent)
    {
        unsigned value = 0xf28c38;

        if (accent.size() == 7 && accent[0] == '#')
            value = (unsigned) std::stoul (accent.substr (1), nullptr, 16);

        return { (float) ((value >> 16) & 255) / 255.0f, (float) ((value >> 8) & 255) / 255.0f, (float) (value & 255) / 255.0f };
    }

    /** A soft edge: 1 inside, 0 outside, a one-pixel ramp between. */
    float coverage (float distanceOutside)
    {
        return std::clamp (0.5f - distanceOutside, 0.0f, 1.0f);
    }
} // namespace

std::string demoPicture (const std::string& accent, int style, const std::string& fileName)
{
    constexpr int width = 640, height = 360;
    RgbImage image (width, height);
    const auto c = parseAccent (accent);
    const Rgb dark { 0.07f, 0.075f, 0.09f };

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // a diagonal wash from the dark base into the accent
            const float t = std::clamp (((float) x / width * 0.6f + (1.0f - (float) y / height) * 0.4f), 0.0f, 1.0f) * 0.75f;
            image.set (x, y, dark.r + (c.r - dark.r) * t, dark.g + (c.g - dark.g) * t, dark.b + (c.b - dark.b) * t);
        }
    }

    const Rgb light { std::min (1.0f, c.r * 0.5f + 0.5f), std::min (1.0f, c.g * 0.5f + 0.5f), std::min (1.0f, c.b * 0.5f + 0.5f) };

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const float fx = (float) x + 0.5f, fy = (float) y + 0.5f;
            float alpha = 0.0f;

            switch (style % 8)
            {
                case 0: // rings
                case 5:
                {
                    const float cx = style == 0 ? 470.0f : 320.0f, cy = 180.0f;
                    const float d = std::hypot (fx - cx, fy - cy);

                    for (int ring = 1; ring <= 6; ++ring)
                        alpha = std::max (alpha, coverage (std::fabs (d - (float) ring * 34.0f) - 2.5f) * (1.0f - (float) ring * 0.12f));

                    break;
                }
                case 1: // flames of sine bands
                case 2: // waves
                {
                    for (int wave = 0; wave < 5; ++wave)
                    {
                        const float base = 110.0f + (float) wave * 34.0f;
                        const float amplitude = style == 1 ? 30.0f + (float) wave * 6.0f : 24.0f;
                        const float period = style == 1 ? 70.0f + (float) wave * 9.0f : 120.0f;
                        const float phase = (float) wave * 0.9f;
                        const float curve = base + amplitude * std::sin (fx / period * 6.2831853f + phase) * (style == 2 ? std::exp (-fx / 900.0f) : 1.0f);
                        alpha = std::max (alpha, coverage (std::fabs (fy - curve) - 2.0f) * (0.9f - (float) wave * 0.13f));
                    }

                    break;
                }
                case 3: // wavetable grid
                {
                    for (int row = 0; row < 8; ++row)
                    {
                        const float base = 250.0f - (float) row * 18.0f, shift = (float) row * 22.0f;
                        const float local = fx - 80.0f - shift;

                        if (local < 0.0f || local > 420.0f)
                            continue;

                        const float curve = base - 40.0f * std::sin (local / 420.0f * 6.2831853f * (1.0f + (float) row * 0.25f)) * std::sin (local / 420.0f * 3.14159f);
                        alpha = std::max (alpha, coverage (std::fabs (fy - curve) - 1.5f) * (0.95f - (float) row * 0.08f));
                    }

                    break;
                }
                case 4: // woven strands
                {
                    const float a = std::fabs (std::fmod (fx + fy + 1000.0f, 48.0f) - 24.0f);
                    const float b = std::fabs (std::fmod (fx - fy + 1000.0f, 48.0f) - 24.0f);
                    alpha = std::max (coverage (a - 3.0f), coverage (b - 3.0f) * 0.6f) * std::clamp ((fx - 200.0f) / 300.0f, 0.0f, 1.0f);
                    break;
                }
                case 6: // grains
                {
                    const int cellX = x / 24, cellY = y / 24;
                    const auto h = (std::uint32_t) (cellX * 73856093) ^ (std::uint32_t) (cellY * 19349663);
                    const float gx = (float) (cellX * 24) + 12.0f + (float) (h % 9) - 4.0f;
                    const float gy = (float) (cellY * 24) + 12.0f + (float) ((h >> 8) % 9) - 4.0f;
                    const float r = 2.0f + (float) ((h >> 16) % 6);
                    alpha = coverage (std::hypot (fx - gx, fy - gy) - r) * 0.8f;
                    break;
                }
                default: // bars of an analyser
                {
                    const int bar = x / 28;
                    const float barHeight = 60.0f + 180.0f * std::fabs (std::sin ((float) bar * 0.7f) * std::cos ((float) bar * 0.23f));
                    const float inBar = std::fmod (fx, 28.0f);
                    alpha = inBar > 4.0f && inBar < 24.0f && fy > 320.0f - barHeight && fy < 320.0f ? 0.85f : 0.0f;
                    break;
                }
            }

            image.blend (x, y, light.r, light.g, light.b, alpha);
        }
    }

    const auto dot = fileName.find_last_of ('.');
    const auto extension = dot == std::string::npos ? std::string() : fileName.substr (dot + 1);

    if (extension == "jpg" || extension == "jpeg")
        return image.encodeJpeg (88);

    if (extension == "gif")
    {
        // every pixel mixes the dark base, the accent and the light: 16 steps of the wash
        // (which reaches 0.75) by 16 of the light make the picture's own 256 colours
        RgbImage::Palette palette;

        for (int i = 0; i < 16; ++i)
        {
            for (int j = 0; j < 16; ++j)
            {
                const float t = 0.75f * (float) i / 15.0f, a = (float) j / 15.0f;
                const auto mix = [&] (float base, float tint, float top)
                { return (std::uint8_t) std::lround (std::clamp ((base + (tint - base) * t) * (1.0f - a) + top * a, 0.0f, 1.0f) * 255.0f); };
                palette.push_back ({ mix (dark.r, c.r, light.r), mix (dark.g, c.g, light.g), mix (dark.b, c.b, light.b) });
            }
        }

        return image.encodeGif (palette);
    }

    return image.encodePng();
}

std::string placeholderInstaller (const std::string& fileName, std::size_t size)
{
    std::string content = "MZ";
    content += "\nOrlvane Audio placeholder installer: " + fileName + "\nThis file only stands in for a real installer.\n";

    // a fixed pseudo-random filler derived from the name, so the digest is the same on every machine
    std::uint64_t state = 1469598103934665603ull;

    for (const auto ch : fileName)
        state = (state ^ (unsigned char) ch) * 1099511628211ull;

    while (content.size() < size)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        content += (char) (state & 0xff);
    }

    return content;
}

std::string makeDemoData (const std::string& dataFolder, const std::string& releaseKeyPath)
{
    for (const auto* folder : { "", "/files", "/pictures", "/keys" })
        if (auto error = makeFolders (dataFolder + folder, std::string (folder) == "/keys" ? 0700 : 0755); ! error.empty())
            return error;

    const auto catalogPath = dataFolder + "/catalog.json";

    if (fileExists (catalogPath))
        return {};

    const auto keyPath = dataFolder + "/keys/release-1.pem";

    if (! fileExists (keyPath))
    {
        const auto key = readWholeFile (releaseKeyPath);

        if (! key)
            return "cannot read the build's release key " + releaseKeyPath + " (configure the project first, e.g. cmake --preset linux)";

        if (auto error = writeFileAtomically (keyPath, *key, 0600); ! error.empty())
            return error;
    }

    Json products = Json::array();

    for (const auto& product : demoProducts())
    {
        const auto& d = product.definition;
        const auto picture = dataFolder + "/pictures/" + d["image"].get<std::string>();

        if (! fileExists (picture))
            if (auto error = writeFileAtomically (picture, demoPicture (d["accent"].get<std::string>(), product.pictureStyle, picture)); ! error.empty())
                return error;

        if (d.contains ("releases"))
        {
            for (const auto& [platform, r] : d["releases"].items())
            {
                const auto file = dataFolder + "/files/" + r["file"].get<std::string>();

                if (! fileExists (file))
                    if (auto error = writeFileAtomically (file, placeholderInstaller (r["file"].get<std::string>(), product.installerSize)); ! error.empty())
                        return error;
            }
        }

        products.push_back (d);
    }

    const auto manager = demoManager();

    for (const auto& [platform, r] : manager["releases"].items())
    {
        const auto file = dataFolder + "/files/" + r["file"].get<std::string>();

        if (! fileExists (file))
            if (auto error = writeFileAtomically (file, placeholderInstaller (r["file"].get<std::string>(), 256 * 1024)); ! error.empty())
                return error;
    }

    const Json accounts { { "open_sign_up", true },
                          { "accounts",
                            { { { "email", "demo@example.com" }, { "name", "Alex Demo" }, { "staff", false } },
                              { { "email", "staff@example.com" }, { "name", "Sam Staff" }, { "staff", true } } } } };

    if (! fileExists (dataFolder + "/accounts.json"))
        if (auto error = writeFileAtomically (dataFolder + "/accounts.json", accounts.dump (2) + "\n"); ! error.empty())
            return error;

    const Json catalog { { "signing_key_id", 1 },
                         { "links", { { "account", "/account" }, { "support", "/support" } } },
                         { "dorva", manager },
                         { "products", products } };

    // written last: its presence marks a complete folder
    return writeFileAtomically (catalogPath, catalog.dump (2) + "\n");
}
} // namespace orlvane::vendor
