#pragma once

#include "skins/MonsteraTheme.h"
#include "skins/SkinDecorationComponent.h"
#include "skins/kit/SkinKit.h"

namespace monstera
{

    /**
    The Monstera skin's animated character at the left end of the track: the potted
    monstera with headphones, idle (still), listening (bobbing 0, +1, -1 pixels) or
    finding a sound while a selection exists (hopping 1 pixel up every other step). Its
    8 Hz timer advances the step only while it moves, and each step repaints just the
    pixels the character covers. Takes no clicks; not opaque.

    Until the keyed frames are ready (they are made on a worker when the skin starts) a
    paint draws nothing and the next tick repaints the character.

    Message thread only. Painting copies one frame scaled once per size (allocating only
    when the size changes); a tick does not allocate.
*/
    class MonsteraCharacterComponent final : public SkinDecorationComponent, private juce::Timer
    {
    public:
        static constexpr int ticksPerSecond = 8;
        static constexpr int stepsPerCycle = 6;

        MonsteraCharacterComponent();
        /** Tests: draw from these pictures instead of the embedded ones (kept by reference). */
        explicit MonsteraCharacterComponent (const MonsteraTheme::Art& artForTesting);
        ~MonsteraCharacterComponent() override;

        void paint (juce::Graphics& g) override;

        /** A new state restarts the motion at step 0 and repaints at once; a repeat does nothing. */
        void setActivityState (SkinActivityState state) override;

        SkinActivityState activityState() const noexcept { return state; }
        int animationStep() const noexcept { return step; }

        /** Where the current frame is drawn, in this component's pixels. */
        juce::Rectangle<int> frameBounds() const;

        /** The vertical offset in pixels of a state at an animation step. */
        static int verticalOffset (SkinActivityState state, int step) noexcept;

        /** Advances the motion by one step, as the timer does. */
        void advanceForTesting() { timerCallback(); }

    private:
        void timerCallback() override;
        const MonsteraTheme::Art* art() const;

        const MonsteraTheme::Art* testArt = nullptr;
        SkinActivityState state = SkinActivityState::idle;
        int step = 0;
        bool paintedWithoutArt = false;
        // One cache per frame: switching states then costs no rescale.
        ScaledImageCache frameCaches[3];
    };
} // namespace monstera

using monstera::MonsteraCharacterComponent;
