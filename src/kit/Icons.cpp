#include "kit/Icons.h"

#include <initializer_list>

namespace orlvane::ui
{
namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // Drawing on the 24-unit grid; points are x, y pairs.
    struct Grid
    {
        juce::Path path;

        void line (float x1, float y1, float x2, float y2)
        {
            path.startNewSubPath (x1, y1);
            path.lineTo (x2, y2);
        }

        void polyline (std::initializer_list<float> xy, bool closed)
        {
            auto p = xy.begin();
            path.startNewSubPath (p[0], p[1]);

            for (size_t i = 2; i + 1 < xy.size(); i += 2)
                path.lineTo (p[i], p[i + 1]);

            if (closed)
                path.closeSubPath();
        }

        void open (std::initializer_list<float> xy) { polyline (xy, false); }
        void closed (std::initializer_list<float> xy) { polyline (xy, true); }

        void circle (float cx, float cy, float diameter)
        {
            path.addEllipse (cx - diameter * 0.5f, cy - diameter * 0.5f, diameter, diameter);
        }

        // a stroked dot, as for the point of an "i" or "!"
        void dot (float cx, float cy) { circle (cx, cy, 0.6f); }

        void arc (float cx, float cy, float radius, float from, float to)
        {
            path.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
        }

        void roundRect (float x, float y, float w, float h, float corner)
        {
            path.addRoundedRectangle (x, y, w, h, corner);
        }

        void star (float cx, float cy, float outer, float inner)
        {
            juce::Path s;
            s.addStar ({ cx, cy }, 5, inner, outer);
            path.addPath (s.createPathWithRoundedCorners (0.8f));
        }

        void ring() { circle (12.0f, 12.0f, 17.0f); }
    };

    juce::Path gridPath (Icon id)
    {
        Grid g;

        switch (id)
        {
            case Icon::library:
                g.roundRect (4.0f, 4.0f, 7.0f, 7.0f, 1.5f);
                g.roundRect (13.0f, 4.0f, 7.0f, 7.0f, 1.5f);
                g.roundRect (4.0f, 13.0f, 7.0f, 7.0f, 1.5f);
                g.roundRect (13.0f, 13.0f, 7.0f, 7.0f, 1.5f);
                break;

            case Icon::updates:
                g.ring();
                g.line (12.0f, 16.5f, 12.0f, 8.0f);
                g.open ({ 8.5f, 11.5f, 12.0f, 8.0f, 15.5f, 11.5f });
                break;

            case Icon::account:
                g.circle (12.0f, 8.5f, 7.0f);
                g.path.startNewSubPath (5.0f, 20.0f);
                g.path.cubicTo (5.0f, 16.0f, 8.0f, 14.0f, 12.0f, 14.0f);
                g.path.cubicTo (16.0f, 14.0f, 19.0f, 16.0f, 19.0f, 20.0f);
                break;

            case Icon::sliders:
                g.line (4.0f, 7.0f, 20.0f, 7.0f);
                g.line (4.0f, 12.0f, 20.0f, 12.0f);
                g.line (4.0f, 17.0f, 20.0f, 17.0f);
                g.circle (15.0f, 7.0f, 4.0f);
                g.circle (8.5f, 12.0f, 4.0f);
                g.circle (13.0f, 17.0f, 4.0f);
                break;

            case Icon::download:
                g.line (12.0f, 3.5f, 12.0f, 14.5f);
                g.open ({ 7.5f, 10.0f, 12.0f, 14.5f, 16.5f, 10.0f });
                g.open ({ 4.0f, 15.5f, 4.0f, 19.5f, 20.0f, 19.5f, 20.0f, 15.5f });
                break;

            case Icon::installed:
                g.ring();
                g.open ({ 8.0f, 12.3f, 10.8f, 15.0f, 16.0f, 9.5f });
                break;

            case Icon::close:
                g.line (6.5f, 6.5f, 17.5f, 17.5f);
                g.line (17.5f, 6.5f, 6.5f, 17.5f);
                break;

            case Icon::refresh:
                g.arc (12.0f, 12.0f, 7.5f, 0.698f, 5.760f);
                g.open ({ 15.6f, 3.0f, 16.9f, 6.3f, 13.6f, 7.6f });
                break;

            case Icon::openInBrowser:
                g.open ({ 17.5f, 13.5f, 17.5f, 19.0f, 5.0f, 19.0f, 5.0f, 6.5f, 10.5f, 6.5f });
                g.line (11.0f, 13.0f, 19.5f, 4.5f);
                g.open ({ 13.5f, 4.5f, 19.5f, 4.5f, 19.5f, 10.5f });
                break;

            case Icon::play:
            {
                juce::Path triangle;
                triangle.addTriangle (7.5f, 5.0f, 19.0f, 12.0f, 7.5f, 19.0f);
                g.path.addPath (triangle.createPathWithRoundedCorners (1.5f));
                break;
            }

            case Icon::starFilled:
                g.star (12.0f, 12.5f, 9.0f, 4.0f);
                break;

            case Icon::dot:
                g.circle (12.0f, 12.0f, 8.0f);
                break;

            case Icon::upload:
                g.line (12.0f, 14.5f, 12.0f, 3.5f);
                g.open ({ 7.5f, 8.0f, 12.0f, 3.5f, 16.5f, 8.0f });
                g.open ({ 4.0f, 15.5f, 4.0f, 19.5f, 20.0f, 19.5f, 20.0f, 15.5f });
                break;

            case Icon::trash:
                g.line (4.5f, 6.5f, 19.5f, 6.5f);
                g.open ({ 9.5f, 6.5f, 9.5f, 4.0f, 14.5f, 4.0f, 14.5f, 6.5f });
                g.open ({ 6.5f, 6.5f, 7.5f, 20.0f, 16.5f, 20.0f, 17.5f, 6.5f });
                g.line (10.5f, 10.0f, 10.5f, 16.5f);
                g.line (13.5f, 10.0f, 13.5f, 16.5f);
                break;

            case Icon::plugIn:
                g.line (9.0f, 3.0f, 9.0f, 7.5f);
                g.line (15.0f, 3.0f, 15.0f, 7.5f);
                g.path.startNewSubPath (6.0f, 7.5f);
                g.path.lineTo (18.0f, 7.5f);
                g.path.lineTo (18.0f, 10.5f);
                g.path.quadraticTo (18.0f, 15.5f, 12.0f, 15.5f);
                g.path.quadraticTo (6.0f, 15.5f, 6.0f, 10.5f);
                g.path.closeSubPath();
                g.line (12.0f, 15.5f, 12.0f, 20.5f);
                break;

            case Icon::app:
                g.roundRect (3.5f, 5.0f, 17.0f, 14.0f, 2.0f);
                g.line (3.5f, 9.0f, 20.5f, 9.0f);
                break;

            case Icon::folder:
                g.closed ({ 3.5f, 8.0f, 3.5f, 18.5f, 20.5f, 18.5f, 20.5f, 8.5f, 11.5f, 8.5f, 9.5f, 5.5f, 3.5f, 5.5f });
                break;

            case Icon::search:
                g.circle (10.5f, 10.5f, 12.0f);
                g.line (15.0f, 15.0f, 20.0f, 20.0f);
                break;

            case Icon::filter:
                g.closed ({ 4.0f, 5.0f, 20.0f, 5.0f, 14.0f, 12.5f, 14.0f, 19.0f, 10.0f, 17.0f, 10.0f, 12.5f });
                break;

            case Icon::star:
                g.star (12.0f, 12.5f, 9.0f, 4.0f);
                break;

            case Icon::notice:
                g.ring();
                g.line (12.0f, 11.0f, 12.0f, 16.5f);
                g.dot (12.0f, 7.8f);
                break;

            case Icon::error:
                g.ring();
                g.line (12.0f, 7.5f, 12.0f, 13.0f);
                g.dot (12.0f, 16.3f);
                break;

            case Icon::warning:
            {
                juce::Path triangle;
                triangle.addTriangle (12.0f, 4.0f, 21.0f, 19.5f, 3.0f, 19.5f);
                g.path.addPath (triangle.createPathWithRoundedCorners (1.5f));
                g.line (12.0f, 9.5f, 12.0f, 14.0f);
                g.dot (12.0f, 16.8f);
                break;
            }

            case Icon::help:
                g.ring();
                g.arc (12.0f, 9.7f, 2.6f, -0.5f * pi, 2.3f);
                g.path.lineTo (12.0f, 12.9f);
                g.path.lineTo (12.0f, 13.6f);
                g.dot (12.0f, 16.6f);
                break;

            case Icon::signOut:
                g.open ({ 13.5f, 4.5f, 5.0f, 4.5f, 5.0f, 19.5f, 13.5f, 19.5f });
                g.line (10.0f, 12.0f, 20.0f, 12.0f);
                g.open ({ 16.5f, 8.5f, 20.0f, 12.0f, 16.5f, 15.5f });
                break;

            case Icon::signIn:
                g.open ({ 10.5f, 4.5f, 19.0f, 4.5f, 19.0f, 19.5f, 10.5f, 19.5f });
                g.line (4.0f, 12.0f, 14.0f, 12.0f);
                g.open ({ 10.5f, 8.5f, 14.0f, 12.0f, 10.5f, 15.5f });
                break;

            case Icon::mail:
                g.roundRect (3.5f, 5.5f, 17.0f, 13.0f, 2.0f);
                g.open ({ 4.5f, 7.5f, 12.0f, 13.0f, 19.5f, 7.5f });
                break;

            case Icon::lock:
                g.roundRect (5.0f, 10.5f, 14.0f, 10.0f, 2.0f);
                g.arc (12.0f, 7.5f, 4.0f, -0.5f * pi, 0.5f * pi);
                g.path.lineTo (16.0f, 10.5f);
                g.line (8.0f, 7.5f, 8.0f, 10.5f);
                g.line (12.0f, 14.5f, 12.0f, 16.5f);
                break;

            case Icon::key:
                g.circle (8.0f, 12.0f, 7.0f);
                g.line (11.5f, 12.0f, 20.5f, 12.0f);
                g.line (17.5f, 12.0f, 17.5f, 15.0f);
                g.line (20.5f, 12.0f, 20.5f, 14.5f);
                break;

            case Icon::globe:
                g.ring();
                g.path.addEllipse (8.5f, 3.5f, 7.0f, 17.0f);
                g.line (3.5f, 12.0f, 20.5f, 12.0f);
                break;

            case Icon::bell:
                g.path.startNewSubPath (6.0f, 16.5f);
                g.path.lineTo (6.0f, 11.0f);
                g.path.cubicTo (6.0f, 7.5f, 8.7f, 5.0f, 12.0f, 5.0f);
                g.path.cubicTo (15.3f, 5.0f, 18.0f, 7.5f, 18.0f, 11.0f);
                g.path.lineTo (18.0f, 16.5f);
                g.line (4.5f, 16.5f, 19.5f, 16.5f);
                g.line (10.5f, 19.5f, 13.5f, 19.5f);
                g.line (12.0f, 3.5f, 12.0f, 5.0f);
                break;

            case Icon::home:
                g.open ({ 3.5f, 11.5f, 12.0f, 4.0f, 20.5f, 11.5f });
                g.open ({ 6.0f, 9.5f, 6.0f, 20.0f, 18.0f, 20.0f, 18.0f, 9.5f });
                g.open ({ 10.0f, 20.0f, 10.0f, 14.5f, 14.0f, 14.5f, 14.0f, 20.0f });
                break;

            case Icon::gear:
            {
                constexpr int teeth = 8;
                const auto point = [] (float angle, float radius)
                {
                    return juce::Point<float> (12.0f + radius * std::sin (angle), 12.0f - radius * std::cos (angle));
                };

                for (int i = 0; i < teeth; ++i)
                {
                    const auto centre = (float) i * 2.0f * pi / (float) teeth;
                    const auto a = point (centre - 0.24f, 6.6f), b = point (centre - 0.15f, 9.0f);
                    const auto c = point (centre + 0.15f, 9.0f), d = point (centre + 0.24f, 6.6f);

                    if (i == 0)
                        g.path.startNewSubPath (a);
                    else
                        g.path.lineTo (a);

                    g.path.lineTo (b);
                    g.path.lineTo (c);
                    g.path.lineTo (d);
                }

                g.path.closeSubPath();
                g.circle (12.0f, 12.0f, 6.0f);
                break;
            }

            case Icon::computer:
                g.roundRect (3.0f, 4.5f, 18.0f, 12.0f, 1.5f);
                g.line (12.0f, 16.5f, 12.0f, 19.5f);
                g.line (8.0f, 19.5f, 16.0f, 19.5f);
                break;

            case Icon::chevronLeft:
                g.open ({ 14.5f, 6.0f, 8.5f, 12.0f, 14.5f, 18.0f });
                break;

            case Icon::chevronRight:
                g.open ({ 9.5f, 6.0f, 15.5f, 12.0f, 9.5f, 18.0f });
                break;

            case Icon::chevronDown:
                g.open ({ 6.0f, 9.5f, 12.0f, 15.5f, 18.0f, 9.5f });
                break;

            case Icon::chevronUp:
                g.open ({ 6.0f, 14.5f, 12.0f, 8.5f, 18.0f, 14.5f });
                break;

            case Icon::plus:
                g.line (12.0f, 5.0f, 12.0f, 19.0f);
                g.line (5.0f, 12.0f, 19.0f, 12.0f);
                break;

            case Icon::minus:
                g.line (5.0f, 12.0f, 19.0f, 12.0f);
                break;

            case Icon::tick:
                g.open ({ 5.0f, 12.5f, 9.5f, 17.0f, 19.0f, 7.0f });
                break;

            case Icon::link:
                g.roundRect (2.5f, 9.0f, 11.0f, 6.0f, 3.0f);
                g.roundRect (10.5f, 9.0f, 11.0f, 6.0f, 3.0f);
                break;

            case Icon::clock:
                g.ring();
                g.open ({ 12.0f, 7.5f, 12.0f, 12.0f, 15.5f, 14.0f });
                break;

            case Icon::calendar:
                g.roundRect (4.0f, 5.5f, 16.0f, 14.5f, 2.0f);
                g.line (4.0f, 10.0f, 20.0f, 10.0f);
                g.line (8.5f, 3.5f, 8.5f, 7.0f);
                g.line (15.5f, 3.5f, 15.5f, 7.0f);
                break;

            case Icon::tag:
                g.closed ({ 4.0f, 4.0f, 11.5f, 4.0f, 20.0f, 12.5f, 12.5f, 20.0f, 4.0f, 11.5f });
                g.circle (8.0f, 8.0f, 1.5f);
                break;

            case Icon::package:
                g.closed ({ 12.0f, 3.5f, 19.5f, 7.5f, 19.5f, 16.5f, 12.0f, 20.5f, 4.5f, 16.5f, 4.5f, 7.5f });
                g.open ({ 4.5f, 7.5f, 12.0f, 11.5f, 19.5f, 7.5f });
                g.line (12.0f, 11.5f, 12.0f, 20.5f);
                break;

            case Icon::shield:
                g.path.startNewSubPath (12.0f, 3.5f);
                g.path.lineTo (19.0f, 6.0f);
                g.path.lineTo (19.0f, 11.5f);
                g.path.cubicTo (19.0f, 16.0f, 16.0f, 19.0f, 12.0f, 20.5f);
                g.path.cubicTo (8.0f, 19.0f, 5.0f, 16.0f, 5.0f, 11.5f);
                g.path.lineTo (5.0f, 6.0f);
                g.path.closeSubPath();
                g.open ({ 9.0f, 12.0f, 11.2f, 14.2f, 15.2f, 10.0f });
                break;

            case Icon::musicNote:
                g.circle (12.0f, 16.5f, 6.0f);
                g.open ({ 15.0f, 16.5f, 15.0f, 4.5f, 19.5f, 6.0f, 19.5f, 9.0f, 15.0f, 7.5f });
                break;

            case Icon::waveform:
                g.line (4.0f, 10.0f, 4.0f, 14.0f);
                g.line (8.0f, 7.0f, 8.0f, 17.0f);
                g.line (12.0f, 4.0f, 12.0f, 20.0f);
                g.line (16.0f, 8.0f, 16.0f, 16.0f);
                g.line (20.0f, 11.0f, 20.0f, 13.0f);
                break;

            case Icon::headphones:
                g.arc (12.0f, 13.0f, 8.0f, -0.5f * pi, 0.5f * pi);
                g.roundRect (3.5f, 13.0f, 4.5f, 7.0f, 1.5f);
                g.roundRect (16.0f, 13.0f, 4.5f, 7.0f, 1.5f);
                break;

            case Icon::menu:
                g.line (4.0f, 6.5f, 20.0f, 6.5f);
                g.line (4.0f, 12.0f, 20.0f, 12.0f);
                g.line (4.0f, 17.5f, 20.0f, 17.5f);
                break;

            default:
                break;
        }

        return std::move (g.path);
    }
} // namespace

juce::Path iconPath (Icon icon, juce::Rectangle<float> area)
{
    auto path = gridPath (icon);
    path.applyTransform (juce::AffineTransform::scale (area.getWidth() / 24.0f, area.getHeight() / 24.0f)
                             .translated (area.getX(), area.getY()));
    return path;
}

void drawIcon (juce::Graphics& g, Icon icon, juce::Rectangle<float> area, juce::Colour colour, float strokeWidth)
{
    if (icon == Icon::none)
        return;

    const auto path = iconPath (icon, area);

    if (path.isEmpty())
        return;

    g.setColour (colour);

    if (isFilled (icon))
        g.fillPath (path);
    else
        g.strokePath (path, juce::PathStrokeType (strokeWidth * area.getWidth() / 20.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace orlvane::ui
