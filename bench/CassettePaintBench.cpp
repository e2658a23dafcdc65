// Cost of one Retro Cassette paint (chassis, waveform with glow, selection band with caps
// and handles, two turning reels, four buttons, lamps, labels and hover readout) with a
// full minute of audio on screen, at the largest window (1160 wide) and the default one
// (580 wide). The KAL renderer painting the same state at the same width is the baseline
// measured in the same run. Targets: at most 4 ms per paint at 1160 wide, 1.5 ms at 580.

#include "SkinPaintBench.h"
#include "skins/KalSkin.h"
#include "skins/RetroCassetteSkin.h"

namespace
{
    void cassettePaint (benchmark::State& run) { skinbench::paintLoop<CassetteWaveformRenderer> (run, 542); }
    void kalPaint (benchmark::State& run) { skinbench::paintLoop<KalRenderer> (run, 218); }
}

BENCHMARK (kalPaint)->Arg (1160)->Arg (580)->Unit (benchmark::kMillisecond);
BENCHMARK (cassettePaint)->Arg (1160)->Arg (580)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    skinbench::KalRatioReporter reporter ("Retro Cassette", "cassettePaint", "kalPaint",
                                          { { 1160, 4.0 }, { 580, 1.5 } });
    return skinbench::runBesideKal (argc, argv, reporter);
}
