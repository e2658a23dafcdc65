// Paint time of the Lost Idol renderer with a full minute of audio, a selection and a
// hover, beside the KAL renderer at the same widths in the same run; the ratios are
// printed at the end. Targets: at most 4 ms per paint at 1160 wide, 1.5 ms at 580.

#include "SkinPaintBench.h"
#include "skins/KalSkin.h"
#include "skins/LostIdolSkin.h"

namespace
{
    void lostIdolPaint (benchmark::State& run) { skinbench::paintLoop<LostIdolWaveformRenderer> (run, 521); }
    void kalPaint (benchmark::State& run) { skinbench::paintLoop<KalRenderer> (run, 218); }
}

BENCHMARK (kalPaint)->Arg (1160)->Arg (580)->Unit (benchmark::kMillisecond);
BENCHMARK (lostIdolPaint)->Arg (1160)->Arg (580)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    skinbench::KalRatioReporter reporter ("Lost Idol", "lostIdolPaint", "kalPaint", { { 1160, 4.0 }, { 580, 1.5 } });
    return skinbench::runBesideKal (argc, argv, reporter);
}
