// Cost of one Monstera paint (the jungle backdrop and frame copied from their per-size
// caches, grid, glowing waveform columns, coral selection with its corner sprigs, hanging
// vine, labels and hover readout) with a full minute of audio on screen, at the largest
// window (1160 wide) and the default one (580 wide). The KAL renderer painting the same
// state at the same width is the baseline measured in the same run; the ratio is printed
// at the end. Targets: at most 4 ms per paint at 1160 wide and 1.5 ms at 580.

#include "SkinPaintBench.h"
#include "skins/KalSkin.h"
#include "skins/MonsteraSkin.h"

namespace
{
    void monsteraPaint (benchmark::State& run)
    {
        MonsteraTheme::artSheet(); // the keyed art, made once per process before the timing
        skinbench::paintLoop<MonsteraWaveformRenderer> (run, 320);
    }
    void kalPaint (benchmark::State& run) { skinbench::paintLoop<KalRenderer> (run, 218); }
}

BENCHMARK (kalPaint)->Arg (1160)->Arg (580)->Unit (benchmark::kMillisecond);
BENCHMARK (monsteraPaint)->Arg (1160)->Arg (580)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    skinbench::KalRatioReporter reporter ("Monstera", "monsteraPaint", "kalPaint", { { 1160, 4.0 }, { 580, 1.5 } });
    return skinbench::runBesideKal (argc, argv, reporter);
}
