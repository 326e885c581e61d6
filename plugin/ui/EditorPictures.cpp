#include "EditorPictures.h"

#include "Artwork.h"
#include "BinaryData.h"
#include "KnobFrameGroups.h"
#include "PngReader.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace VTX
{
namespace
{
// The set while it exists. A plain pointer, not a static object: the set is deleted by
// JUCE's shutdown, never by the module's static destructors.
EditorPictures* current = nullptr;

// Counts over the whole process, so a test or benchmark can tell whether a request
// made anything even across a release.
int makes = 0;

struct Resource
{
    const char* data;
    int size;
};

Resource resourceFor (EditorPictures::Picture picture)
{
    switch (picture)
    {
        case EditorPictures::Picture::panelMetal: return { BinaryData::panel_metal_png, BinaryData::panel_metal_pngSize };
        case EditorPictures::Picture::wideLogo: return { BinaryData::logo_veltrax_png, BinaryData::logo_veltrax_pngSize };
        case EditorPictures::Picture::shortLogo: return { BinaryData::logo_vtx_png, BinaryData::logo_vtx_pngSize };
        case EditorPictures::Picture::knobStrip: break;
    }
    return { nullptr, 0 };
}

// The knob strip's frames as embedded: art::knobFrameGroups pictures of
// art::knobFramesPerGroup frames each, their rows interleaved.
const Resource knobFrameGroups[] = {
    { BinaryData::knob_frames_0_png, BinaryData::knob_frames_0_pngSize },
    { BinaryData::knob_frames_1_png, BinaryData::knob_frames_1_pngSize },
    { BinaryData::knob_frames_2_png, BinaryData::knob_frames_2_pngSize },
    { BinaryData::knob_frames_3_png, BinaryData::knob_frames_3_pngSize },
    { BinaryData::knob_frames_4_png, BinaryData::knob_frames_4_pngSize },
    { BinaryData::knob_frames_5_png, BinaryData::knob_frames_5_pngSize },
    { BinaryData::knob_frames_6_png, BinaryData::knob_frames_6_pngSize },
    { BinaryData::knob_frames_7_png, BinaryData::knob_frames_7_pngSize },
};
static_assert (std::size (knobFrameGroups) == (size_t) art::knobFrameGroups);

size_t pixelBytes (const juce::Image& image)
{
    if (! image.isValid())
        return 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    return (size_t) data.lineStride * (size_t) data.height;
}

// A drawn picture as its PNG would decode: a PNG holds straight 8-bit colours, which
// the framework's writer takes from the premultiplied pixels and its reader
// premultiplies again, rounding the colours of partly transparent pixels on the way.
// The 2x pictures were once embedded as PNGs; drawn, they keep those pixels.
juce::Image asFromPng (juce::Image image)
{
    if (image.getFormat() != juce::Image::ARGB)
        return image;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y)
    {
        auto* pixel = reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (y));
        for (int x = 0; x < data.width; ++x, ++pixel)
        {
            pixel->unpremultiply();
            pixel->premultiply();
        }
    }
    return image;
}

juce::Image draw (EditorPictures::Picture picture)
{
    constexpr int zoom = 2;
    switch (picture)
    {
        case EditorPictures::Picture::panelMetal: return art::renderPanelMetal (zoom);
        case EditorPictures::Picture::wideLogo: return asFromPng (art::renderWordmark (zoom));
        case EditorPictures::Picture::shortLogo: return asFromPng (art::renderEmblem (zoom));
        case EditorPictures::Picture::knobStrip: break;
    }
    return {};
}
} // namespace

//==============================================================================
// The knob frames of one resolution: the last knobFramesKept frames asked for, the
// most recent last; at 1x also the last group of frames decoded, where a drag finds
// its next frames.
class EditorPictures::FrameStore
{
public:
    explicit FrameStore (Resolution r) : resolution (r) {}

    juce::Image frame (int index)
    {
        const auto found = std::find_if (kept.begin(), kept.end(), [index] (auto& k) { return k.first == index; });
        if (found != kept.end())
        {
            std::rotate (found, found + 1, kept.end());
            return kept.back().second;
        }

        juce::Image made;
        if (resolution == Resolution::x2)
        {
            made = asFromPng (art::renderKnobFrame (index, 2));
            ++makes;
        }
        else
        {
            made = fromGroup (index);
        }
        if (! made.isValid())
            return {};
        if ((int) kept.size() == knobFramesKept)
            kept.erase (kept.begin());
        kept.emplace_back (index, made);
        return made;
    }

    size_t bytes() const
    {
        size_t total = pixelBytes (group);
        for (auto& k : kept)
            total += pixelBytes (k.second);
        return total;
    }

    bool holdsAny() const { return group.isValid() || ! kept.empty(); }

    const Resolution resolution;

private:
    juce::Image fromGroup (int index)
    {
        const int groupIndex = index / art::knobFramesPerGroup;
        if (groupIndex != decodedGroup)
        {
            decodedGroup = groupIndex;
            group = decode (knobFrameGroups[groupIndex].data, knobFrameGroups[groupIndex].size);
        }
        const int side = art::knobFrameSide;
        if (group.getWidth() != side || group.getHeight() != side * art::knobFramesPerGroup
            || group.getFormat() != juce::Image::ARGB)
            return {};

        juce::Image frame (juce::Image::ARGB, side, side, false, juce::SoftwareImageType());
        const juce::Image::BitmapData from (group, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (frame, juce::Image::BitmapData::writeOnly);
        const int j = index % art::knobFramesPerGroup;
        for (int y = 0; y < side; ++y)
            std::memcpy (to.getLinePointer (y), from.getLinePointer (art::knobGroupRow (j, y)),
                         (size_t) side * sizeof (juce::PixelARGB));
        return frame;
    }

    std::vector<std::pair<int, juce::Image>> kept;
    int decodedGroup = -1;
    juce::Image group;
};

//==============================================================================
EditorPictures::EditorPictures() = default;

EditorPictures::~EditorPictures()
{
    if (current == this)
        current = nullptr;
}

EditorPictures& EditorPictures::instance()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    if (current == nullptr)
        current = new EditorPictures(); // owned by JUCE's DeletedAtShutdown list
    return *current;
}

EditorPictures::Slot& EditorPictures::slot (Picture picture, Resolution resolution)
{
    return slots[(int) picture][resolution == Resolution::x2 ? 1 : 0];
}

std::shared_ptr<EditorPictures::FrameStore>& EditorPictures::frames (Resolution resolution)
{
    auto& store = frameStores[resolution == Resolution::x2 ? 1 : 0];
    if (store == nullptr)
        store = std::make_shared<FrameStore> (resolution);
    return store;
}

juce::Image EditorPictures::get (Picture picture, Resolution resolution)
{
    if (picture == Picture::knobStrip)
        return {};
    auto& s = instance().slot (picture, resolution);
    if (! s.tried)
    {
        // Tried once: bytes that did not decode will not decode on the next request.
        s.tried = true;
        if (resolution == Resolution::x2)
        {
            s.image = draw (picture);
            makes += s.image.isValid() ? 1 : 0;
        }
        else
        {
            const auto resource = resourceFor (picture);
            s.image = decode (resource.data, resource.size);
        }
        s.bytes = pixelBytes (s.image);
    }
    return s.image;
}

KnobFrames EditorPictures::knobStrip (Resolution resolution)
{
    // The handle shares the store, so frames keep coming for a window that outlives a
    // release (a test's), from the store it started with.
    const int side = art::knobFrameSide * (resolution == Resolution::x2 ? 2 : 1);
    return { art::knobFrameCount, side, [store = instance().frames (resolution)] (int index) { return store->frame (index); } };
}

EditorPictures::Resolution EditorPictures::resolutionFor (float effectiveScale)
{
    return effectiveScale > 1.25f ? Resolution::x2 : Resolution::x1;
}

juce::Image EditorPictures::decode (const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};
    ++makes;
    // Read in place from the module's read-only data, straight into the picture.
    return readPng (data, (size_t) size);
}

int EditorPictures::makeCount()
{
    return makes;
}

size_t EditorPictures::heldBytes()
{
    if (current == nullptr)
        return 0;
    size_t total = 0;
    for (auto& row : current->slots)
        for (auto& s : row)
            total += s.bytes;
    for (auto& store : current->frameStores)
        if (store != nullptr)
            total += store->bytes();
    return total;
}

bool EditorPictures::isHeld (Picture picture, Resolution resolution)
{
    if (current == nullptr)
        return false;
    if (picture == Picture::knobStrip)
    {
        const auto& store = current->frameStores[resolution == Resolution::x2 ? 1 : 0];
        return store != nullptr && store->holdsAny();
    }
    return current->slot (picture, resolution).image.isValid();
}

void EditorPictures::release()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    delete current;
}
} // namespace VTX
