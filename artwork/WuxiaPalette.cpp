/*
 * Implements the shared helpers. flatShade picks the nearest ramp entry, and cellNoise forwards to
 * the canvas's noise. BrushStroke finds a point's nearest sample on a quadratic curve and reports
 * how far along, how far across and how deep inside the stroke the point lies. paintStroke visits
 * the canvas cells inside a stroke's bounding box and sets those the shader returns
 * non-transparent. pointedOval and ellipse build the paths the pictures fill.
 */
#include "artwork/WuxiaPalette.h"

#include <cmath>

namespace WuxiaPalette
{
    namespace
    {
        // The curve is searched at 161 evenly spaced t values (0 to 160 inclusive).
        constexpr int curveSamples = 160;

        // Quadratic Bézier: B(t) = (1 - t)² start + 2(1 - t)t bend + t² end.
        juce::Point<float> curvePoint (const BrushStroke& s, float t)
        {
            const auto u = 1.0f - t;
            return s.start * (u * u) + s.bend * (2.0f * u * t) + s.end * (t * t);
        }
    }

    juce::Colour flatShade (const std::vector<juce::Colour>& shades, float level)
    {
        if (shades.empty())
            return juce::Colours::transparentBlack;
        // Level is clamped to [0, 1] and rounded to the nearest index: with five shades, 0.6 gives
        // 0.6 × 4 = 2.4, index 2.
        const auto index = juce::roundToInt (juce::jlimit (0.0f, 1.0f, level) * (float) (shades.size() - 1));
        return shades[(size_t) index];
    }

    float cellNoise (int column, int row, int seed) { return PixelCanvas::cellNoise (column, row, seed); }

    std::optional<StrokeSample> BrushStroke::sampleAt (juce::Point<float> p) const
    {
        float bestDistance = std::numeric_limits<float>::max();
        int best = 0;
        // A brute-force nearest-point search using squared distances to avoid a square root per
        // sample; the first minimum found wins ties.
        for (int i = 0; i <= curveSamples; ++i)
        {
            const auto d = p.getDistanceSquaredFrom (curvePoint (*this, (float) i / (float) curveSamples));
            if (d < bestDistance)
            {
                bestDistance = d;
                best = i;
            }
        }
        const auto t = (float) best / (float) curveSamples;
        const auto half = halfWidth (t);
        const auto distance = std::sqrt (bestDistance);
        // A point lies outside when it is farther than the half width at its nearest sample, or
        // when the width there has tapered to zero or below; the latter check also avoids dividing
        // by zero below.
        if (half <= 0.0f || distance > half)
            return std::nullopt;

        // The tangent is taken from points 0.01 either side of t, clamped at the curve's ends. The
        // sign of its cross product with the offset from a picks the side, so across runs from -1
        // on one side to +1 on the other. depth is 1 on the spine and falls to 0 at the edge.
        const auto a = curvePoint (*this, std::max (0.0f, t - 0.01f));
        const auto b = curvePoint (*this, std::min (1.0f, t + 0.01f));
        const auto tangent = b - a;
        const auto side = tangent.x * (p.y - a.y) - tangent.y * (p.x - a.x);
        return StrokeSample { t, (side < 0.0f ? -1.0f : 1.0f) * distance / half, 1.0f - distance / half };
    }

    juce::Rectangle<float> BrushStroke::bounds() const
    {
        float widest = 0.0f;
        for (int i = 0; i <= curveSamples; ++i)
            widest = std::max (widest, halfWidth ((float) i / (float) curveSamples));
        // A quadratic curve lies inside the triangle of its three control points, so their box,
        // grown by the widest half width plus one pixel, holds every cell the stroke can reach.
        return juce::Rectangle<float>::findAreaContainingPoints (
                   std::vector<juce::Point<float>> { start, bend, end }.data(), 3)
            .expanded (widest + 1.0f);
    }

    void paintStroke (PixelCanvas& canvas, const BrushStroke& stroke,
                      const std::function<juce::Colour (StrokeSample, int, int)>& shade, int part)
    {
        const auto area = stroke.bounds();
        const auto first = canvas.cellAt (area.getTopLeft());
        const auto last = canvas.cellAt (area.getBottomRight());
        // Cell ranges are clamped to the canvas, so strokes running past the edge are simply cut
        // off.
        for (int r = std::max (0, first.y); r <= std::min (canvas.rows() - 1, last.y); ++r)
            for (int c = std::max (0, first.x); c <= std::min (canvas.columns() - 1, last.x); ++c)
                if (auto sample = stroke.sampleAt (canvas.centreOf (c, r)))
                {
                    const auto colour = shade (*sample, c, r);
                    if (! colour.isTransparent())
                        canvas.setCell (c, r, colour, part);
                }
    }

    juce::Path pointedOval (juce::Point<float> a, juce::Point<float> b, float width)
    {
        const auto mid = (a + b) * 0.5f;
        const auto along = b - a;
        const auto length = std::max (0.001f, along.getDistanceFromOrigin());
        // The normal is the unit perpendicular scaled by width. A quadratic's midpoint lies
        // halfway between the chord and its control point, so each side bulges width / 2 and the
        // oval is width across in total. The length floor of 0.001 avoids dividing by zero when a
        // equals b.
        const juce::Point<float> normal { -along.y / length * width, along.x / length * width };
        juce::Path p;
        p.startNewSubPath (a);
        p.quadraticTo (mid + normal, b);
        p.quadraticTo (mid - normal, a);
        p.closeSubPath();
        return p;
    }

    juce::Path ellipse (juce::Point<float> centre, float radiusX, float radiusY, float rotation)
    {
        juce::Path p;
        p.addEllipse (centre.x - radiusX, centre.y - radiusY, radiusX * 2.0f, radiusY * 2.0f);
        // Rotation is in radians about the ellipse's centre; zero skips the transform.
        if (rotation != 0.0f)
            p.applyTransform (juce::AffineTransform::rotation (rotation, centre.x, centre.y));
        return p;
    }
}
