// Cost of one Punk Dog paint (shell image, glowing two-colour waveform, selection, bar,
// claws, plates and text) with a full minute of audio on screen, at the largest window
// (1160 wide) and the default one (580 wide). The KAL renderer painting the same state
// at the same width is the baseline measured in the same run; the ratio is printed at
// the end. Target: at most 4 ms per Punk Dog paint at 1160 wide.

#include "SkinPaintBench.h"
#include "skins/KalSkin.h"
#include "skins/PunkDogSkin.h"

namespace
{
    void punkDogPaint (benchmark::State& run) { skinbench::paintLoop<PunkDogWaveformRenderer> (run, 475); }
    void kalPaint (benchmark::State& run) { skinbench::paintLoop<KalRenderer> (run, 218); }
}

BENCHMARK (kalPaint)->Arg (1160)->Arg (580)->Unit (benchmark::kMillisecond);
BENCHMARK (punkDogPaint)->Arg (1160)->Arg (580)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    skinbench::KalRatioReporter reporter ("Punk Dog", "punkDogPaint", "kalPaint", { { 1160, 4.0 }, { 580, 0.0 } });
    return skinbench::runBesideKal (argc, argv, reporter);
}
