// Reads the module's class factory directly, as a host's scanner does before it
// creates anything: identity, class IDs, categories and versions.
#include "HostFixture.h"
#include "Vst3Module.h"

#include <array>
#include <cstring>

using namespace VTX;
using namespace VTX::test;

namespace
{
using Tuid = std::array<unsigned char, 16>;

// Class IDs derived from the manufacturer code VLTX and the plug-in code Hlcy.
constexpr Tuid componentCid { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB, 'V', 'L', 'T', 'X', 'H', 'l', 'c', 'y' };
// Shares its first four and last eight bytes with the component's ID; only bytes 4 to 7 tell the
// two classes apart. Hosts find a plug-in again by its class ID, so a changed byte makes saved
// sessions lose it.
constexpr Tuid controllerCid { 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD, 'V', 'L', 'T', 'X', 'H', 'l', 'c', 'y' };

// Steinberg::TUID is a plain array, so == on two of them would compare addresses. Copied into a
// std::array, the 16 bytes compare by value, and gtest can print them.
Tuid toTuid (const Steinberg::TUID& t)
{
    Tuid out {};
    std::memcpy (out.data(), t, 16);
    return out;
}

} // namespace

TEST (Vst3Identity, FactoryAndClassesAsAScannerSeesThem)
{
    host::Vst3Module module (host::vst3Bundle());
    // The three checks build on each other, and each stops the test before the next one's subject
    // is used. The dlerror() text is fetched only when the handle is null.
    ASSERT_NE (module.handle, nullptr) << dlerror();
    ASSERT_TRUE (module.entered);
    ASSERT_NE (module.factory, nullptr);

    Steinberg::PFactoryInfo info {};
    ASSERT_EQ (module.factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Veltrax");
    EXPECT_STREQ (info.url, "https://www.veltrax.example");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, Steinberg::PFactoryInfo::kUnicode);

    // The sub-categories, vendor, version and SDK version are fields of PClassInfo2, which the
    // basic IPluginFactory cannot deliver. A successful queryInterface also adds a reference,
    // given back at the end of the test.
    Steinberg::IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (module.factory->queryInterface (Steinberg::IPluginFactory2::iid, (void**) &factory2), Steinberg::kResultOk);
    ASSERT_NE (factory2, nullptr);

    // The exact count keeps the loop's index within expected[] and makes an additional class fail
    // here. Order counts too: class 0 must be the component, class 1 the controller.
    ASSERT_EQ (module.factory->countClasses(), 2);
    struct Expected { Tuid cid; const char* category; const char* subCategories; };
    const Expected expected[] = {
        { componentCid,  "Audio Module Class",         "Fx" },
        // JUCE 7.0.5's VST3 wrapper registers the controller with the plug-in's own
        // sub-category; it carries no meaning for a host.
        { controllerCid, "Component Controller Class", "Fx" },
    };
    for (int i = 0; i < 2; ++i)
    {
        Steinberg::PClassInfo2 ci {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &ci), Steinberg::kResultOk);
        SCOPED_TRACE (ci.category);
        EXPECT_EQ (toTuid (ci.cid), expected[i].cid);
        EXPECT_STREQ (ci.category, expected[i].category);
        EXPECT_STREQ (ci.subCategories, expected[i].subCategories);
        EXPECT_STREQ (ci.name, "Halcyra");
        EXPECT_STREQ (ci.vendor, "Veltrax");
        EXPECT_STREQ (ci.version, "1.2.0");
        EXPECT_STREQ (ci.sdkVersion, "VST 3.7.2");
        // Zero means that kDistributable is not set: the classes do not offer to run component and
        // controller on different machines.
        EXPECT_EQ (ci.classFlags, 0u);
        EXPECT_EQ (ci.cardinality, Steinberg::PClassInfo::kManyInstances);
    }
    factory2->release();
}

// The same identity as it arrives through JUCE's scan. Here category holds the factory's
// sub-category "Fx", not "Audio Module Class".
TEST (Vst3Identity, ScanDescription)
{
    const auto desc = host::describeVst3 (host::vst3Bundle());
    EXPECT_EQ (desc.name, "Halcyra");
    EXPECT_EQ (desc.descriptiveName, "Halcyra");
    EXPECT_EQ (desc.pluginFormatName, "VST3");
    EXPECT_EQ (desc.manufacturerName, "Veltrax");
    EXPECT_EQ (desc.version, "1.2.0");
    EXPECT_EQ (desc.category, "Fx");
    EXPECT_FALSE (desc.isInstrument);
    EXPECT_EQ (desc.numInputChannels, 2);
    EXPECT_EQ (desc.numOutputChannels, 2);
}
