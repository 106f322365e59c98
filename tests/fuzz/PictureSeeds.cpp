// Writes the picture fuzzer's seeds into the folder given: one file of every kind of picture
// the decoders take, small, so the fuzzer starts inside each format.

#include "PictureSamples.h"

#include <cstdio>
#include <string>
#include <utility>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: picture_seeds FOLDER\n");
        return 2;
    }

    namespace p = dorva::test::pictures;
    using Kind = p::PngKind;

    const std::pair<const char*, std::string> seeds[] = {
        { "rgb.png", p::png (12, 9) },
        { "rgba-interlaced.png", p::png (12, 9, Kind::rgba8, true) },
        { "grey16.png", p::png (12, 9, Kind::grey16) },
        { "grey-alpha.png", p::png (12, 9, Kind::greyAlpha8) },
        { "palette-transparent-interlaced.png", p::png (12, 9, Kind::palette4Transparent, true) },
        { "baseline.jpg", p::jpeg (16, 12) },
        { "progressive.jpg", p::jpeg (16, 12, true) },
        { "grey.jpg", p::jpeg (16, 12, false, true) },
        { "four-colours.gif", p::gif (12, 9) },
    };

    for (const auto& [name, bytes] : seeds)
    {
        const auto path = std::string (argv[1]) + "/" + name;
        auto* file = std::fopen (path.c_str(), "wb");

        if (file == nullptr || bytes.empty() || std::fwrite (bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose (file) != 0)
        {
            std::fprintf (stderr, "could not write %s\n", path.c_str());
            return 1;
        }
    }

    return 0;
}
