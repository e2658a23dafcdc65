// Cost of one Repair Mouse paint (the composed workshop artwork, glass, grid, colour-ramp
// waveform with its glow, selection band and brass handles, gauge and needle, the blink,
// labels, readout and a spark burst) with a full minute of audio on screen and a
// selection, at the largest window (1160 wide) and the default one (580 wide). The KAL
// renderer painting the same state at the same width is the baseline measured in the same
// run; the ratio is printed at the end. Targets: at most 4 ms per paint at 1160 wide and
// 1.5 ms at 580.

#include "SkinPaintBench.h"
#include "skins/KalSkin.h"
#include "skins/RepairMouseSkin.h"

namespace
{
    /** The renderer with its clock held at the busiest moment: 62.15 s in, the spark burst
        flies at its second point while the mouse's eyes are shut, so every layer is drawn. */
    class BusiestRepairMouse final : public WaveformSkinRenderer
    {
    public:
        BusiestRepairMouse()
        {
            renderer.setClockForTesting ([] { return 62.15 * 1000.0; });
        }

        WaveformGeometry geometryFor (juce::Rectangle<int> bounds) const override
        {
            return renderer.geometryFor (bounds);
        }
        void paint (juce::Graphics& g, const ReplayWaveformRenderState& state) override { renderer.paint (g, state); }

    private:
        RepairMouseWaveformRenderer renderer;
    };

    void repairMousePaint (benchmark::State& run) { skinbench::paintLoop<BusiestRepairMouse> (run, 447); }
    void kalPaint (benchmark::State& run) { skinbench::paintLoop<KalRenderer> (run, 218); }
}

BENCHMARK (kalPaint)->Arg (1160)->Arg (580)->Unit (benchmark::kMillisecond);
BENCHMARK (repairMousePaint)->Arg (1160)->Arg (580)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    skinbench::KalRatioReporter reporter ("Repair Mouse", "repairMousePaint", "kalPaint",
                                          { { 1160, 4.0 }, { 580, 1.5 } });
    return skinbench::runBesideKal (argc, argv, reporter);
}
