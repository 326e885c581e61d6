// halcyra_sound_fixture FILE SECONDS: the renderer tests' signal as a 48 kHz float WAV,
// for the cross build's comparison of `halcyra render` (RenderProgramCompare.cmake).
#include "TestSignal.h"

#include <sndfile.h>

#include <cstdio>
#include <cstdlib>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fputs ("usage: halcyra_sound_fixture FILE SECONDS\n", stderr);
        return 2;
    }
    const auto frames = (std::int64_t) (std::atof (argv[2]) * 48000.0);
    auto samples = VTX::test::testSignal (frames, 48000.0, 0.7f);
    SF_INFO info {};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open (argv[1], SFM_WRITE, &info);
    if (file == nullptr)
    {
        std::fprintf (stderr, "%s: %s\n", argv[1], sf_strerror (nullptr));
        return 1;
    }
    sf_command (file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    const bool written = sf_writef_float (file, samples.data(), frames) == frames;
    return sf_close (file) == 0 && written ? 0 : 1;
}
