/*
 * Picks one of three character frames and a vertical offset from the activity state, and paints
 * that frame scaled to the component's height at a fixed inset. Both setActivityState and the
 * timer read frameBounds before changing state or step and repaint the union of the old and new
 * bounds, so the pixels the character leaves are cleared too. paint records when it ran without
 * art, so that a later tick can repaint once the art exists.
 */
#include "skins/MonsteraCharacterComponent.h"

#include "skins/MonsteraTheme.h"

namespace monstera
{
    namespace
    {
        // The frame sits this far in from the left and top edges, and as far from the bottom.
        constexpr int frameInset = 4;

        // Selecting and any other state map to 2, so the index always fits the three-entry asset
        // table and frameCaches[3].
        int frameIndex (SkinActivityState state) noexcept
        {
            switch (state)
            {
            case SkinActivityState::idle:
                return 0;
            case SkinActivityState::listening:
                return 1;
            case SkinActivityState::selecting:
            default:
                return 2;
            }
        }

        MonsteraTheme::ArtAsset frameAsset (SkinActivityState state) noexcept
        {
            const MonsteraTheme::ArtAsset assets[] = { MonsteraTheme::ArtAsset::idleCharacter,
                                                       MonsteraTheme::ArtAsset::listeningCharacter,
                                                       MonsteraTheme::ArtAsset::findingCharacter };
            return assets[frameIndex (state)];
        }
    }

    MonsteraCharacterComponent::MonsteraCharacterComponent()
    {
        setOpaque (false);
        setInterceptsMouseClicks (false, false);
        startTimerHz (ticksPerSecond);
    }

    MonsteraCharacterComponent::MonsteraCharacterComponent (const MonsteraTheme::Art& artForTesting)
        : MonsteraCharacterComponent()
    {
        testArt = &artForTesting;
    }

    MonsteraCharacterComponent::~MonsteraCharacterComponent() { stopTimer(); }

    int MonsteraCharacterComponent::verticalOffset (SkinActivityState activity, int animationStep) noexcept
    {
        switch (activity)
        {
        case SkinActivityState::idle:
            return 0;
        case SkinActivityState::listening:
            // Steps 0, 1, 2 give 0, +1, -1, then repeat; stepsPerCycle of 6 is a multiple of both
            // 3 and 2, so the bob and the hop wrap without a jump.
            return (animationStep + 1) % 3 - 1; // 0, +1, -1: a bob
        case SkinActivityState::selecting:
        default:
            return animationStep % 2 == 0 ? -1 : 0; // a small hop
        }
    }

    const MonsteraTheme::Art* MonsteraCharacterComponent::art() const
    {
        return testArt != nullptr ? testArt : MonsteraTheme::readyArt();
    }

    juce::Rectangle<int> MonsteraCharacterComponent::frameBounds() const
    {
        const auto frame = MonsteraTheme::artSourceBounds (frameAsset (state));
        const auto height = (float) (getHeight() - 2 * frameInset);
        // Keeps the frame's aspect ratio: a 48-pixel-high component gives height 40, and a 30x60
        // source frame then gives width 20.
        const auto width = (float) frame.getWidth() * height / (float) frame.getHeight();
        const auto dy = verticalOffset (state, step);
        // The offset moves only the top edge: dy of -1 puts the frame at y 3 instead of 4.
        return { frameInset, (int) ((float) frameInset + (float) dy), (int) width, (int) height };
    }

    void MonsteraCharacterComponent::paint (juce::Graphics& g)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        const auto area = frameBounds();
        if (area.isEmpty())
            return;
        const auto* pictures = art();
        // Set on each paint, so the timer knows whether one more repaint is owed.
        paintedWithoutArt = pictures == nullptr;
        if (pictures == nullptr)
            return;
        const auto index = frameIndex (state);
        // Each state has its own cache, so switching states does not throw away another state's
        // scaled copy.
        frameCaches[index].drawStretched (g, pictures->frames[(size_t) index], area.toFloat());
    }

    void MonsteraCharacterComponent::setActivityState (SkinActivityState newState)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        if (newState == state)
            return;
        // Must be taken before the state changes, because the bounds depend on the state and the
        // step.
        const auto before = frameBounds();
        state = newState;
        step = 0;
        repaint (before.getUnion (frameBounds()));
    }

    void MonsteraCharacterComponent::timerCallback()
    {
        JUCE_ASSERT_MESSAGE_THREAD
        if (paintedWithoutArt && art() != nullptr)
        {
            paintedWithoutArt = false;
            repaint (frameBounds());
        }
        // Idle never moves, so it neither advances the step nor repaints on each tick.
        if (state == SkinActivityState::idle)
            return;
        const auto before = frameBounds();
        step = (step + 1) % stepsPerCycle;
        repaint (before.getUnion (frameBounds()));
    }
} // namespace monstera
