#include "ui/DecodedPixels.h"

namespace dorva::ui
{
bool DecodedPixels::allocate (int w, int h, int channelCount)
{
    width = w;
    height = h;
    channels = channelCount;
    stride = (std::size_t) w * (std::size_t) channels;
    bytes.reset (static_cast<juce::uint8*> (std::calloc (stride, (std::size_t) h)));
    return bytes != nullptr;
}

juce::Image DecodedPixels::toImage (bool alpha) const
{
    juce::Image image (alpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
    image.getProperties()->set ("originalImageHadAlpha", alpha);
    const auto hasAlpha = image.hasAlphaChannel();
    const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        const auto* src = row (y);
        auto* dest = out.getLinePointer (y);

        for (int x = 0; x < width; ++x, src += channels, dest += out.pixelStride)
        {
            const auto a = channels == 4 ? src[3] : (juce::uint8) 0xff;

            if (hasAlpha)
            {
                reinterpret_cast<juce::PixelARGB*> (dest)->setARGB (a, src[0], src[1], src[2]);
                reinterpret_cast<juce::PixelARGB*> (dest)->premultiply();
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0xff, src[0], src[1], src[2]);
            }
        }
    }

    return image;
}
} // namespace dorva::ui
