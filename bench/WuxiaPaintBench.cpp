// Cost of one Wuxia Blade paint (leaves, slash logo, swordswoman and blade, the colour-ramp
// waveform inside the blade, selection with crescents, hand over the hilt and texts) with a
// full minute of audio on screen, at the largest window (1160 wide) and the default one
// (580 wide). The KAL renderer painting the same state at the same width is the baseline
// measured in the same run; the ratio is printed at the end. Targets: at most 4 ms per
// paint at 1160 wide and 1.5 ms at 580.

#include "SkinPaintBench.h"
#include "skins/KalSkin.h"
#include "skins/WuxiaBladeSkin.h"

namespace
{
    void wuxiaPaint (benchmark::State& run) { skinbench::paintLoop<WuxiaWaveformRenderer> (run, 360); }
    void kalPaint (benchmark::State& run) { skinbench::paintLoop<KalRenderer> (run, 218); }
}

BENCHMARK (kalPaint)->Arg (1160)->Arg (580)->Unit (benchmark::kMillisecond);
BENCHMARK (wuxiaPaint)->Arg (1160)->Arg (580)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    skinbench::KalRatioReporter reporter ("Wuxia Blade", "wuxiaPaint", "kalPaint", { { 1160, 4.0 }, { 580, 1.5 } });
    return skinbench::runBesideKal (argc, argv, reporter);
}
