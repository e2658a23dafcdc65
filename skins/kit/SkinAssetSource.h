#pragma once

/**
    Where a skin's images come from: the shared set decoded from the embedded artwork
    (Assets::shared()), or a set a test hands in to show how the skin copes with broken,
    missing or made-up pictures. A skin and the renderer it creates hold a copy of the
    same source, so a test's set reaches both.

    Assets is the skin's read-only image set with a static `const Assets& shared()`.
    A test's set is kept by reference and must outlive the skin and its renderers.
    Plain value; any thread; no allocation.
*/
template <typename Assets>
class SkinAssetSource
{
public:
    /** The embedded artwork. */
    SkinAssetSource() = default;

    /** Tests: draw from these images instead of the embedded ones. */
    explicit SkinAssetSource (const Assets& assetsForTesting) : testAssets (&assetsForTesting) {}

    const Assets& get() const { return testAssets != nullptr ? *testAssets : Assets::shared(); }
    const Assets* operator->() const { return &get(); }

private:
    const Assets* testAssets = nullptr;
};
