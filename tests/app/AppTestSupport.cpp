#include "AppTestSupport.h"

#include <cmath>

namespace
{
    class TestRenderer : public WaveformSkinRenderer
    {
    public:
        WaveformGeometry geometryFor (juce::Rectangle<int> bounds) const override
        {
            // Both rectangles are the whole bounds, and the width field is kept at 1 or more, so
            // bounds of zero width still give 1.
            return { bounds.toFloat(), bounds.toFloat(), 0, juce::jmax (1, bounds.getWidth()), false };
        }

        void paint (juce::Graphics&, const ReplayWaveformRenderState&) override {}
    };

    SkinRecord recordFor (const TestSkinRecipe& recipe)
    {
        SkinRecord record;
        record.id = recipe.id;
        record.displayName = "TEST";
        record.designSize = recipe.designSize;
        record.resizeLimits = recipe.limits;
        record.layout = recipe.layout;
        record.controls = recipe.controls;
        record.hasFeatureControls = recipe.featureControls;
        record.paintsStatusText = recipe.paintsStatus;
        record.usesPerPixelHitTest = recipe.perPixel;
        return record;
    }

    class TestSkin : public SkinDefinition
    {
    public:
        // Base classes are built before members, so recordFor reads `s` before it is moved into
        // `recipe`; each skin owns its own copy of the recipe.
        explicit TestSkin (TestSkinRecipe s) : SkinDefinition (recordFor (s)), recipe (std::move (s)) {}

        SkinLayout layout() const override
        {
            // The counter sits behind a shared_ptr, so every skin made from copies of one recipe
            // bumps the same count, which a test reads through the recipe it kept.
            ++*recipe.layoutCalls;
            return recipe.layout;
        }
        bool isInteractiveAtDesignPoint (juce::Point<float> p) const override
        {
            // A recipe with no predicate makes every design point interactive.
            return recipe.interactive == nullptr || recipe.interactive (p);
        }
        std::unique_ptr<WaveformSkinRenderer> createWaveformRenderer() const override
        {
            return std::make_unique<TestRenderer>();
        }
        std::unique_ptr<SkinDecorationComponent> createDecoration() const override { return nullptr; }
        void paintResizeHandle (juce::Graphics&, juce::Rectangle<float>, float) const override {}

    private:
        TestSkinRecipe recipe;
    };
} // namespace

MainComponent::SkinFactory makeTestSkinFactory (std::vector<TestSkinRecipe> recipes)
{
    // The recipes are captured by value, so the factory outlives the vector it was given; the
    // first recipe with a matching id wins, and each call builds a new skin.
    return [recipes] (SkinId id) -> std::unique_ptr<SkinDefinition>
    {
        for (const auto& recipe : recipes)
            if (recipe.id == id)
                return std::make_unique<TestSkin> (recipe);

        return nullptr;
    };
}

TestSkinRecipe kalLikeRecipe()
{
    TestSkinRecipe recipe;
    recipe.id = SkinId::kal;
    recipe.designSize = { 1160, 218 };
    recipe.layout = { { 0, 0, 1160, 218 }, {}, { 12, 64, 84, 86 }, { 1145, 202, 14, 15 } };
    recipe.controls = {
        { SkinControlAction::togglePause, { 26, 15, 76, 33 }, false, false },
        { SkinControlAction::toggleSnap, { 14, 173, 138, 38 }, false, false },
        { SkinControlAction::cycleWaveScale, { 166, 173, 128, 38 }, false, false },
        { SkinControlAction::cycleZoom, { 304, 173, 128, 38 }, false, false },
        { SkinControlAction::normalize, { 710, 173, 216, 38 }, true, false },
        { SkinControlAction::exportSelection, { 940, 173, 200, 38 }, true, false },
    };
    return recipe;
}

void feedTone (AudioCaptureEngine& engine, double seconds)
{
    constexpr int chunk = 1024;
    std::vector<float> left (chunk), right (chunk);
    // The frame count is truncated, and the last chunk takes whatever is left; for example, 2400
    // frames go in as 1024, 1024 and 352.
    const auto total = (int) (seconds * RollingAudioBuffer::sampleRate);

    for (int done = 0; done < total; done += chunk)
    {
        const int n = juce::jmin (chunk, total - done);
        for (int i = 0; i < n; ++i)
            left[(size_t) i] = right[(size_t) i] = 0.5f * std::sin ((float) (done + i) * 0.06f);

        const float* channels[] = { left.data(), right.data() };
        engine.receiveAudio (channels, 2, n);
    }
}

juce::MouseEvent mouseEventOn (juce::Component& component, juce::Point<int> position, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    // The event and its mouse-down share one position and one time, both components are the
    // target, and it counts one click with no drag.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position.toFloat(), now,
                             1, false);
}
