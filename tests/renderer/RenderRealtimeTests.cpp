// The renderer's block loop allocates nothing, takes no lock and never waits, for a
// float WAV and for 24-bit FLAC (encoded on the way, once libFLAC has set itself up).
#include "SoundFiles.h"

#include "../support/RealtimeCounters.h"
#include "../support/TempFolder.h"

#include "PluginProcessor.h"
#include "formats/render/SoundFileRender.h"

#include <gtest/gtest.h>

using namespace VTX;
using namespace VTX::test;

TEST (RenderRealtime, TheBlockLoopAllocatesNothingAndNeverWaits)
{
    const auto folder = makeTempFolder ("halcyra-render-rt");
    const auto input = folder.getChildFile ("in.wav");
    // NaN and loud samples now and then, beside the signal.
    auto signal = testSignal (48000, 48000.0);
    for (size_t i = 0; i < signal.size(); i += 4801)
        signal[i] = std::numeric_limits<float>::quiet_NaN();
    for (size_t i = 1; i < signal.size(); i += 977)
        signal[i] = 40.0f;
    ASSERT_TRUE (writeSound (input, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, signal));

    const struct
    {
        const char* name;
        OutputFormat format;
    } cases[] = { { "out.wav", {} }, { "out.flac", { SF_FORMAT_FLAC, SF_FORMAT_PCM_24 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WidenerProcessor processor;
        processor.apvts.getParameter ("width")->setValueNotifyingHost (0.8f);
        FileRender render (processor, 256);
        ASSERT_TRUE (render.open (input, folder.getChildFile (c.name), c.format, false)) << render.problem();

        allocations = 0;
        blockingCalls = 0;
        int blocks = 0;
        for (bool more = true; more; ++blocks)
        {
            // libFLAC sets its encoder up while its first frame is written (38
            // allocations in the first block, one as the first 4096 frames are coded),
            // then allocates nothing: FLAC's count starts after it.
            const bool counted = c.format.container != SF_FORMAT_FLAC || render.framesDone() > 4096;
            if (! counted)
            {
                more = render.renderBlock();
                continue;
            }
            CountingScope scope;
            more = render.renderBlock();
        }
        ASSERT_TRUE (render.problem().isEmpty()) << render.problem();
        ASSERT_TRUE (render.finish()) << render.problem();
        EXPECT_GE (blocks, 187);
        EXPECT_EQ (allocations.load(), 0);
        EXPECT_EQ (blockingCalls.load(), 0);
        EXPECT_EQ (readSound (folder.getChildFile (c.name)).info.frames, 48000);
    }
    folder.deleteRecursively();
}
