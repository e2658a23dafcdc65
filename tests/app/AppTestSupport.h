#pragma once

#include "capture/AudioCaptureEngine.h"
#include "skins/SkinDefinition.h"
#include "view/MainComponent.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/** A capture platform part that opens nothing: start() reports the state it is told to. */
class StubCapture : public AudioCaptureEngine::Implementation
{
public:
    StubCapture (AudioCaptureEngine& owner, AudioCaptureEngine::State result, juce::String text)
        : Implementation (owner), startResult (result), startText (std::move (text))
    {
    }

    void start() override
    {
        setState (AudioCaptureEngine::State::Starting, "Opening system audio input");
        setState (startResult, startText);
    }

    void stop() override {}

    /** Reports a later state, as the stream does when the server goes or comes back. */
    void report (AudioCaptureEngine::State state, const juce::String& text) { setState (state, text); }

    static AudioCaptureEngine::ImplementationFactory running()
    {
        return failing (AudioCaptureEngine::State::Running, "Capturing system audio");
    }

    static AudioCaptureEngine::ImplementationFactory failing (AudioCaptureEngine::State state, juce::String text)
    {
        return [state, text] (AudioCaptureEngine& engine)
        { return std::make_unique<StubCapture> (engine, state, text); };
    }

private:
    AudioCaptureEngine::State startResult;
    juce::String startText;
};

/** A skin described entirely by its fields, for exercising the host. */
struct TestSkinRecipe
{
    SkinId id = SkinId::punkDog;
    juce::Point<int> designSize { 1160, 475 };
    SkinResizeLimits limits;
    SkinLayout layout { { 0, 0, 1160, 475 }, {}, { 10, 10, 100, 60 }, { 1140, 455, 14, 15 } };
    std::vector<SkinControlRegion> controls;
    bool perPixel = false;
    bool paintsStatus = false;   // like a skin that shows every status text itself
    bool featureControls = true; // snap, waveform scale, zoom and pan on, like KAL and Punk Dog
    std::function<bool (juce::Point<float>)> interactive;
    std::shared_ptr<int> layoutCalls = std::make_shared<int> (0);
};

/** Makes skins from recipes by id; ids without a recipe give nothing. */
MainComponent::SkinFactory makeTestSkinFactory (std::vector<TestSkinRecipe> recipes);

/** A recipe shaped like KAL (1160 x 218, six controls, the last two needing a selection). */
TestSkinRecipe kalLikeRecipe();

/** Feeds `seconds` of a 0.5 amplitude tone into the engine in 1024-frame chunks. */
void feedTone (AudioCaptureEngine& engine, double seconds);

/** A mouse event on `component` at its local position. */
juce::MouseEvent mouseEventOn (juce::Component& component, juce::Point<int> position,
                               juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
