// Renders the LV2 edition through lilv, as most Linux hosts run it, on a fixed set of
// cases, and compares two such renderings sample by sample. The aarch64 build's
// rendering (run under qemu) is compared with the x86-64 build's: they must be equal
// bit for bit (tests/render/CMakeLists.txt, docs/testing.md).
//   halcyra_lv2_render render BUNDLE OUT_DIR     one file OUT_DIR/<case>.f32 per case
//                                                (interleaved left/right float32)
//   halcyra_lv2_render compare REF_DIR OTHER_DIR every case of REF_DIR against OTHER_DIR;
//                                                exit status 0 when all are bit-identical
//
// Plain C++ on lilv and the LV2 headers, nothing else: built for either processor in a
// few seconds. The input signals are made of integers and exact float operations only
// (no libm), so both processors feed the plug-in the same bits.
#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace
{
// --- The cases

// Deterministic integers: a 32-bit linear congruential generator.
struct Lcg
{
    // Holds the last number drawn, and its starting value is the seed. Two generators with the
    // same seed give the same sequence.
    std::uint32_t state;
    // The product wraps modulo 2^32, which unsigned arithmetic guarantees on either processor. The
    // new state is itself the number returned, so each call moves the sequence on by one.
    std::uint32_t next() noexcept { return state = state * 1664525u + 1013904223u; }
    // A float in [-1, 1): a 24-bit integer times 2^-23, exact.
    float bipolar() noexcept { return (float) ((std::int32_t) next() >> 8) * (1.0f / 8388608.0f); }
    // An integer in [0, n).
    int below (int n) noexcept { return (int) ((next() >> 8) % (std::uint32_t) n); }
};

// A triangle wave of `period` samples in [-1, 1], from integers.
float triangle (long pos, int period) noexcept
{
    // For period 480, phase 0 gives 240 * 4/480 - 1 = 1, phase 120 gives 0 and phase 240 gives -1.
    // An odd period just misses the top: for 173, phase 0 gives 86 * 4/173 - 1, about 0.988.
    const int phase = (int) (pos % period);
    return (float) std::abs (phase - period / 2) * (4.0f / (float) period) - 1.0f;
}

using Controls = std::map<std::string, float>; // port symbol -> value

// An aggregate filled in member order, so new members belong at the end, with a default, or the
// lists in cases() shift. Rendering and comparing both read it, which is how they agree on file
// names and lengths.
struct Case
{
    // Also the stem of the output file, so it must be unique: a second case of the same name would
    // overwrite the first one's samples.
    const char* name;
    double rate;
    // Length per channel; the file holds twice as many floats. The last block is cut to end
    // exactly here.
    long frames;
    // Must not be empty: the largest entry sizes the buffers and the block number is taken modulo
    // the count.
    std::vector<int> blocks; // block sizes, used in turn
    Controls start;          // set before the first block (others keep their defaults)
    // Called before each block (from its first frame): may change controls.
    std::function<void (long frame, int block, Controls&, Lcg&)> automate;
    // The input: scale, and non-finite values at some frames.
    float inputScale = 1.0f;
    // Leaves the noise sequence untouched, because inputAt replaces samples only after drawing
    // them.
    bool nonFinite = false;
};

// Both modes walk this list. After a change to a name or a length, renderings made before it no
// longer match and have to be made again.
std::vector<Case> cases()
{
    const auto none = [] (long, int, Controls&, Lcg&) {};
    std::vector<Case> c;
    c.push_back ({ "defaults", 48000.0, 96000, { 512 }, {}, none });
    c.push_back ({ "slope0-wide", 48000.0, 96000, { 256 }, { { "slope", 0.0f }, { "monoFreq", 300.0f }, { "width", 1.6f }, { "air", 0.4f }, { "output", 3.0f } }, none });
    c.push_back ({ "slope2-narrow", 48000.0, 96000, { 1024 }, { { "slope", 2.0f }, { "monoFreq", 40.0f }, { "width", 0.25f }, { "air", 1.0f }, { "output", -6.0f } }, none });
    c.push_back ({ "delta", 48000.0, 96000, { 480 }, { { "delta", 1.0f }, { "width", 1.8f }, { "air", 0.5f } }, none });
    c.push_back ({ "mono-check", 48000.0, 96000, { 333 }, { { "monoCheck", 1.0f }, { "width", 2.0f } }, none });
    c.push_back ({ "mono-maker-sweep", 48000.0, 96000, { 128 }, { { "slope", 1.0f } },
                   [] (long, int block, Controls& k, Lcg&) {
                       const int step = block % 200; // up in 100 blocks, down in 100
                       // Step 0 gives 20, step 100 gives 500 and step 199 gives 24.8, so the value
                       // turns round without a jump.
                       k["monoFreq"] = 20.0f + 4.8f * (float) (step < 100 ? step : 200 - step);
                   } });
    // Controls change only at block starts, so a new value arrives at the first block beginning at
    // or after a multiple of 14400. The first change comes at frame 14592, which is 57 blocks of
    // 256.
    c.push_back ({ "slope-changes", 48000.0, 96000, { 256 }, { { "monoFreq", 150.0f } },
                   [] (long frame, int, Controls& k, Lcg&) { k["slope"] = (float) ((frame / 14400) % 3); } });
    // 12000 frames are exactly 60 blocks of 200, so each toggle falls on a block boundary.
    c.push_back ({ "bypass-toggles", 48000.0, 96000, { 200 }, { { "width", 1.5f }, { "air", 0.3f } },
                   [] (long frame, int, Controls& k, Lcg&) { k["enabled"] = (frame / 12000) % 2 == 0 ? 1.0f : 0.0f; } });
    // One round of the sizes is 9622 frames. Nine rounds leave 9402, so the tenth ends with a
    // block of 3875 frames in place of 4095.
    c.push_back ({ "uneven-blocks", 48000.0, 96000, { 1, 7, 64, 333, 1024, 4096, 2, 4095 }, {},
                   [] (long, int block, Controls& k, Lcg&) {
                       // The three cycles have lengths 41, 11 and 25, which share no factor, so no
                       // combination of values comes back within the 80 blocks of this case.
                       k["width"] = 0.05f * (float) (block % 41);
                       k["air"] = 0.1f * (float) (block % 11);
                       k["output"] = 0.5f * (float) (block % 25) - 6.0f;
                   } });
    // The frequency climbs from 60 to 357 over 100 blocks, then jumps back to 60 at once, unlike
    // the sweep above, which turns round.
    c.push_back ({ "rate-44100", 44100.0, 88200, { 441 }, { { "slope", 0.0f }, { "width", 1.3f }, { "air", 0.7f } },
                   [] (long, int block, Controls& k, Lcg&) { k["monoFreq"] = 60.0f + 3.0f * (float) (block % 100); } });
    c.push_back ({ "rate-96000", 96000.0, 192000, { 960 }, { { "slope", 2.0f }, { "monoFreq", 220.0f }, { "width", 0.7f }, { "air", 0.9f } }, none });
    // A named variable, because the members after automate are set separately. The scale also
    // exempts this case from the silence check in compareAll, which applies only at scale 1.
    Case tiny { "tiny-input", 48000.0, 96000, { 512 }, { { "width", 1.2f }, { "air", 1.0f } }, none };
    tiny.inputScale = 1.0e-36f; // denormal samples and filter states: flushed to zero
    c.push_back (tiny);
    Case hot { "non-finite-input", 48000.0, 96000, { 300 }, { { "slope", 2.0f }, { "width", 1.4f } }, none };
    hot.nonFinite = true; // the guard clears the filters, the output stays finite
    c.push_back (hot);
    c.push_back ({ "bands", 48000.0, 96000, { 512 },
                   { { "lowWidth", 0.4f }, { "midWidth", 1.3f }, { "highWidth", 1.8f }, { "lowMidFreq", 500.0f }, { "midHighFreq", 6000.0f } },
                   none });
    c.push_back ({ "bands-guard", 44100.0, 88200, { 300 }, { { "monoGuard", 1.0f }, { "width", 1.8f }, { "air", 0.6f } }, none });
    // The split gliding both ways, the widths and the guard coming and going (the split
    // starting from its park and stopping there).
    c.push_back ({ "bands-moving", 48000.0, 192000, { 256, 100 }, { { "width", 1.4f } },
                   [] (long frame, int block, Controls& k, Lcg&) {
                       // Up in 80 blocks and down in 80. The two frequencies cross on the way: at
                       // step 76 the lower one is 2430 and the upper one 2320, and at step 80 they
                       // are 2550 and 1600. The plug-in is thus also asked for a split in the
                       // wrong order.
                       const int step = block % 160;
                       k["lowMidFreq"] = 150.0f + 30.0f * (float) (step < 80 ? step : 160 - step);
                       k["midHighFreq"] = 16000.0f - 180.0f * (float) (step < 80 ? step : 160 - step);
                       // The three switch at different intervals, so they meet in changing
                       // combinations. Both widths are 1 and the guard is 0 up to frame 30000 and
                       // again from frame 180000 to the end.
                       k["lowWidth"] = (frame / 30000) % 2 == 0 ? 1.0f : 0.2f;
                       k["highWidth"] = (frame / 45000) % 2 == 0 ? 1.0f : 1.9f;
                       k["monoGuard"] = (frame / 70000) % 2 == 0 ? 0.0f : 1.0f;
                   } });
    c.push_back ({ "automation-all", 48000.0, 144000, { 128, 96, 512 }, {},
                   [] (long, int, Controls& k, Lcg& r) {
                       // Each draw advances the shared generator, so the order of these lines is
                       // part of the case: moving, adding or removing one changes the values that
                       // follow.
                       k["monoFreq"] = 20.0f + (float) r.below (481);
                       k["slope"] = (float) r.below (3);
                       k["width"] = 0.01f * (float) r.below (201);
                       k["air"] = 0.01f * (float) r.below (101);
                       k["output"] = 0.1f * (float) (r.below (241) - 120);
                       k["monoCheck"] = r.below (20) == 0 ? 1.0f : 0.0f;
                       k["delta"] = r.below (25) == 0 ? 1.0f : 0.0f;
                       k["enabled"] = r.below (30) == 0 ? 0.0f : 1.0f;
                       k["monoGuard"] = r.below (40) == 0 ? 1.0f : 0.0f;
                       // The second draw happens only when the first gives 0, about one time in
                       // four. The number of draws per block therefore varies, but identically in
                       // every run.
                       k["lowWidth"] = r.below (4) == 0 ? 0.01f * (float) r.below (201) : 1.0f;
                       k["highWidth"] = r.below (4) == 0 ? 0.01f * (float) r.below (201) : 1.0f;
                       k["lowMidFreq"] = 150.0f + (float) r.below (2851);
                       k["midHighFreq"] = 1000.0f + (float) r.below (15001);
                   } });
    return c;
}

// The input of frame `pos`: two triangles of other periods and independent noise.
void inputAt (const Case& c, long pos, Lcg& noise, float& left, float& right)
{
    // Left draws before right, in separate statements, so the order is fixed. The function has to
    // be called once per frame in ascending order, or the noise no longer belongs to the same
    // frames. The peaks stay within 0.8 on the left and 0.75 on the right, before scaling.
    left = (0.5f * triangle (pos, 480) + 0.3f * noise.bipolar()) * c.inputScale;
    right = (0.4f * triangle (pos, 173) + 0.35f * noise.bipolar()) * c.inputScale;
    if (c.nonFinite)
    {
        // In 96000 frames this hits 5000, 25011, 45022, 65033 and 85044. The infinities below fall
        // at 9000, 39013 and 69026, so the two kinds never share a frame.
        if (pos % 20011 == 5000)
            left = std::numeric_limits<float>::quiet_NaN();
        if (pos % 30013 == 9000)
            right = std::numeric_limits<float>::infinity();
    }
}

// --- The host

struct UridMap
{
    // A URI's number is its index plus one, since LV2 reserves 0 for failure. Entries are only
    // ever appended, so a number once given out stays valid.
    std::vector<std::string> uris;

    // Asking again for a known URI returns its first number. The first URI gets 1 and the next new
    // one 2.
    static LV2_URID map (LV2_URID_Map_Handle h, const char* uri)
    {
        auto& self = *static_cast<UridMap*> (h);
        for (std::size_t i = 0; i < self.uris.size(); ++i)
            if (self.uris[i] == uri)
                return (LV2_URID) (i + 1);
        self.uris.emplace_back (uri);
        return (LV2_URID) self.uris.size();
    }
    static const char* unmap (LV2_URID_Unmap_Handle h, LV2_URID urid)
    {
        auto& self = *static_cast<UridMap*> (h);
        // Zero and numbers not yet given out yield null, and the lower bound is tested first so
        // that urid - 1 cannot wrap.
        return urid >= 1 && urid <= self.uris.size() ? self.uris[urid - 1].c_str() : nullptr;
    }
};

// Gives each case a new plug-in instance, so no filter state carries over from the case before. A
// failed write or an unknown control is remembered in ok while rendering goes on; a failed
// instantiation ends the loop.
bool renderAll (const std::string& bundle, const std::string& outDir)
{
    LilvWorld* world = lilv_world_new();
    // lilv wants a bundle's URI to end in a slash, as it names a directory.
    const std::string bundlePath = bundle.back() == '/' ? bundle : bundle + "/";
    LilvNode* bundleUri = lilv_new_file_uri (world, nullptr, bundlePath.c_str());
    // Loads this one bundle and not the system's plug-ins, so an installed copy cannot be rendered
    // by mistake.
    lilv_world_load_bundle (world, bundleUri);
    LilvNode* pluginUri = lilv_new_uri (world, HALCYRA_LV2_URI);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri);
    if (plugin == nullptr)
    {
        std::cerr << "no plug-in " << HALCYRA_LV2_URI << " in " << bundle << "\n";
        return false;
    }

    LilvNode* audioClass = lilv_new_uri (world, LILV_URI_AUDIO_PORT);
    LilvNode* controlClass = lilv_new_uri (world, LILV_URI_CONTROL_PORT);
    LilvNode* inputClass = lilv_new_uri (world, LILV_URI_INPUT_PORT);
    const std::uint32_t numPorts = lilv_plugin_get_num_ports (plugin);
    // Indexed by port number, audio ports included, so that a port's index serves directly for its
    // value.
    std::vector<float> defaults (numPorts, 0.0f);
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());

    UridMap urids;
    // These structures and the table behind them are declared outside the loop because the plug-in
    // may use them for as long as an instance lives.
    LV2_URID_Map map { &urids, &UridMap::map };
    LV2_URID_Unmap unmap { &urids, &UridMap::unmap };
    const LV2_Feature mapFeature { LV2_URID__map, &map };
    const LV2_Feature unmapFeature { LV2_URID__unmap, &unmap };
    const LV2_Feature* features[] = { &mapFeature, &unmapFeature, nullptr };

    bool ok = true;
    for (const auto& c : cases())
    {
        LilvInstance* instance = lilv_plugin_instantiate (plugin, c.rate, features);
        if (instance == nullptr)
        {
            std::cerr << c.name << ": the plug-in did not instantiate\n";
            ok = false;
            break;
        }
        // The buffers are connected once and reused for every block, so they must hold the largest
        // one.
        const int maxBlock = *std::max_element (c.blocks.begin(), c.blocks.end());
        std::vector<float> in[2], out[2];
        for (auto* b : { &in[0], &in[1], &out[0], &out[1] })
            b->assign ((std::size_t) maxBlock, 0.0f);
        // A fresh copy per case, so one case's settings do not reach the next. The plug-in keeps
        // pointers into it and into the audio buffers, so none of these vectors may be resized
        // after connecting.
        std::vector<float> ports (defaults);
        std::map<std::string, std::uint32_t> controlPorts;
        int audioIn = 0, audioOut = 0;
        for (std::uint32_t p = 0; p < numPorts; ++p)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, p);
            const bool input = lilv_port_is_a (plugin, port, inputClass);
            if (lilv_port_is_a (plugin, port, audioClass))
            {
                // The first audio port of each direction is left and the second is right. The
                // limit keeps the index within the two buffers if there were more.
                auto& buffer = input ? in[std::min (audioIn++, 1)] : out[std::min (audioOut++, 1)];
                lilv_instance_connect_port (instance, p, buffer.data());
            }
            else
            {
                // Output controls get a float to write to, as every port must be connected, but
                // are not listed here, so a case that names one is reported as an error.
                if (lilv_port_is_a (plugin, port, controlClass) && input)
                    controlPorts[lilv_node_as_string (lilv_port_get_symbol (plugin, port))] = p;
                lilv_instance_connect_port (instance, p, &ports[p]);
            }
        }
        // Writes into the connected floats, which the plug-in reads at its next run. A control not
        // named keeps its last value. An unknown symbol fails the rendering, so a renamed port
        // cannot quietly turn a case into the defaults.
        const auto apply = [&] (const Controls& k) {
            for (const auto& [symbol, value] : k)
            {
                const auto found = controlPorts.find (symbol);
                if (found != controlPorts.end())
                    ports[found->second] = value;
                else
                {
                    std::cerr << c.name << ": no control port " << symbol << "\n";
                    ok = false;
                }
            }
        };
        // Set before activation, so the plug-in already sees the case's values when it starts.
        apply (c.start);
        lilv_instance_activate (instance);

        std::vector<float> rendered;
        rendered.reserve ((std::size_t) c.frames * 2);
        // Seeded anew for each case, so adding or reordering cases leaves the others' samples
        // unchanged. Separate generators keep the draws for controls from shifting the noise.
        Lcg noise { 12345u }, automation { 777u };
        long frame = 0;
        for (int block = 0; frame < c.frames; ++block)
        {
            const int n = (int) std::min<long> (c.blocks[(std::size_t) block % c.blocks.size()], c.frames - frame);
            if (c.automate)
            {
                // Starts empty for each block, so a callback cannot read the current values, only
                // set new ones.
                Controls k;
                c.automate (frame, block, k, automation);
                apply (k);
            }
            for (int i = 0; i < n; ++i)
                inputAt (c, frame + i, noise, in[0][(std::size_t) i], in[1][(std::size_t) i]);
            lilv_instance_run (instance, (std::uint32_t) n);
            for (int i = 0; i < n; ++i)
            {
                // Copied before the next run overwrites the output buffers.
                rendered.push_back (out[0][(std::size_t) i]);
                rendered.push_back (out[1][(std::size_t) i]);
            }
            frame += n;
        }
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);

        const std::string path = outDir + "/" + c.name + ".f32";
        std::ofstream file (path, std::ios::binary);
        file.write (reinterpret_cast<const char*> (rendered.data()), (std::streamsize) (rendered.size() * sizeof (float)));
        // Checked after writing, which also catches a file that could not be opened.
        if (! file)
        {
            std::cerr << "cannot write " << path << "\n";
            ok = false;
        }
    }

    // The nodes were made from the world, so they are freed before it.
    for (auto* node : { audioClass, controlClass, inputClass, pluginUri, bundleUri })
        lilv_node_free (node);
    lilv_world_free (world);
    return ok;
}

// Opens at the end to learn the size, then rewinds. A size that is not a multiple of four fails:
// 10 bytes would give two samples and leave two bytes over. An empty file counts as read and is
// turned away by the length check in compareAll.
std::vector<float> readSamples (const std::string& path, bool& ok)
{
    std::ifstream file (path, std::ios::binary | std::ios::ate);
    if (! file)
    {
        ok = false;
        return {};
    }
    const auto bytes = (std::size_t) file.tellg();
    std::vector<float> samples (bytes / sizeof (float));
    file.seekg (0);
    file.read (reinterpret_cast<char*> (samples.data()), (std::streamsize) (samples.size() * sizeof (float)));
    ok = (bool) file && bytes % sizeof (float) == 0;
    return samples;
}

// Works from the list of cases and not from the folders' contents, so a missing file fails and an
// extra one is ignored.
int compareAll (const std::string& refDir, const std::string& otherDir)
{
    long totalSamples = 0, totalDiffering = 0;
    double maxDiff = 0.0;
    int failedCases = 0, numCases = 0;
    for (const auto& c : cases())
    {
        ++numCases;
        bool okRef = true, okOther = true;
        const auto ref = readSamples (refDir + "/" + c.name + ".f32", okRef);
        const auto other = readSamples (otherDir + "/" + c.name + ".f32", okOther);
        // Comparing with the case's own length as well catches two renderings cut short in the
        // same way.
        if (! okRef || ! okOther || ref.size() != other.size() || ref.size() != (std::size_t) c.frames * 2)
        {
            std::printf ("%-18s unreadable or of another length (%zu, %zu samples)\n", c.name, ref.size(), other.size());
            ++failedCases;
            continue;
        }
        long differing = 0, nonFinite = 0;
        double caseMax = 0.0, peak = 0.0;
        for (std::size_t i = 0; i < ref.size(); ++i)
        {
            std::uint32_t a, b;
            // Compares bits and not values: 0 and -0 are equal as floats but count as differing
            // here, and a NaN would differ even from itself.
            std::memcpy (&a, &ref[i], sizeof a);
            std::memcpy (&b, &other[i], sizeof b);
            if (! std::isfinite (ref[i]) || ! std::isfinite (other[i]))
                ++nonFinite;
            // A NaN leaves the peak as it was, because std::max keeps its first argument when the
            // comparison is false. Such samples are counted in nonFinite.
            peak = std::max (peak, (double) std::fabs (ref[i]));
            if (a != b)
            {
                ++differing;
                caseMax = std::max (caseMax, std::fabs ((double) ref[i] - (double) other[i]));
            }
        }
        std::printf ("%-18s %7zu samples at %6.0f Hz, peak %.4f: %ld differ, max difference %.3g%s\n", c.name, ref.size(),
                     c.rate, peak, differing, caseMax, nonFinite > 0 ? ", NON-FINITE OUTPUT" : "");
        totalSamples += (long) ref.size();
        totalDiffering += differing;
        maxDiff = std::max (maxDiff, caseMax);
        // Two silent renderings would be identical bit for bit, so silence at full input scale is
        // a failure too. So is non-finite output, even where both sides agree.
        if (differing > 0 || nonFinite > 0 || (peak == 0.0 && c.inputScale == 1.0f))
            ++failedCases;
    }
    std::printf ("%d cases, %ld samples: %ld differ, max difference %.3g\n", numCases, totalSamples, totalDiffering, maxDiff);
    std::printf ("%d of %d cases bit-identical and finite\n", numCases - failedCases, numCases);
    return failedCases == 0 ? 0 : 1;
}
} // namespace

// Exit status 0 is success, 1 a failed rendering or comparison, and 2 a wrong command line.
int main (int argc, char** argv)
{
    if (argc == 4 && std::strcmp (argv[1], "render") == 0)
        return renderAll (argv[2], argv[3]) ? 0 : 1;
    if (argc == 4 && std::strcmp (argv[1], "compare") == 0)
        return compareAll (argv[2], argv[3]);
    std::cerr << "usage: " << argv[0] << " render BUNDLE OUT_DIR | compare REF_DIR OTHER_DIR\n";
    return 2;
}
