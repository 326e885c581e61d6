#include "EditorPictures.h"

#include "BinaryData.h"

namespace VTX
{
namespace
{
// The set while it exists. A plain pointer, not a static object: the set is deleted by
// JUCE's shutdown, never by the module's static destructors.
EditorPictures* current = nullptr;

// Counts over the whole process, so a test or benchmark can tell whether a request
// decoded anything even across a release.
int decodes = 0;

struct Resource
{
    const char* data;
    int size;
};

Resource resourceFor (EditorPictures::Picture picture, EditorPictures::Resolution resolution)
{
    const bool twice = resolution == EditorPictures::Resolution::x2;
    switch (picture)
    {
        case EditorPictures::Picture::panelMetal:
            return twice ? Resource { BinaryData::panel_metal_2x_png, BinaryData::panel_metal_2x_pngSize }
                         : Resource { BinaryData::panel_metal_png, BinaryData::panel_metal_pngSize };
        case EditorPictures::Picture::knobStrip:
            return twice ? Resource { BinaryData::knob_strip_2x_png, BinaryData::knob_strip_2x_pngSize }
                         : Resource { BinaryData::knob_strip_png, BinaryData::knob_strip_pngSize };
        case EditorPictures::Picture::wideLogo:
            return twice ? Resource { BinaryData::logo_veltrax_2x_png, BinaryData::logo_veltrax_2x_pngSize }
                         : Resource { BinaryData::logo_veltrax_png, BinaryData::logo_veltrax_pngSize };
        case EditorPictures::Picture::shortLogo:
            return twice ? Resource { BinaryData::logo_vtx_2x_png, BinaryData::logo_vtx_2x_pngSize }
                         : Resource { BinaryData::logo_vtx_png, BinaryData::logo_vtx_pngSize };
    }
    return { nullptr, 0 };
}

size_t pixelBytes (const juce::Image& image)
{
    if (! image.isValid())
        return 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    return (size_t) data.lineStride * (size_t) data.height;
}
} // namespace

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

juce::Image EditorPictures::get (Picture picture, Resolution resolution)
{
    auto& s = instance().slot (picture, resolution);
    if (! s.tried)
    {
        // Tried once: bytes that did not decode will not decode on the next request.
        s.tried = true;
        const auto resource = resourceFor (picture, resolution);
        s.image = decode (resource.data, resource.size);
        s.bytes = pixelBytes (s.image);
    }
    return s.image;
}

EditorPictures::Resolution EditorPictures::resolutionFor (float effectiveScale)
{
    return effectiveScale > 1.25f ? Resolution::x2 : Resolution::x1;
}

juce::Image EditorPictures::decode (const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};
    ++decodes;
    // Read in place from the module's read-only data: no copy of the PNG bytes.
    juce::MemoryInputStream stream (data, (size_t) size, false);
    return juce::ImageFileFormat::loadFrom (stream);
}

int EditorPictures::decodeCount()
{
    return decodes;
}

size_t EditorPictures::decodedBytes()
{
    if (current == nullptr)
        return 0;
    size_t total = 0;
    for (auto& row : current->slots)
        for (auto& s : row)
            total += s.bytes;
    return total;
}

bool EditorPictures::isDecoded (Picture picture, Resolution resolution)
{
    return current != nullptr && current->slot (picture, resolution).image.isValid();
}

void EditorPictures::release()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    delete current;
}
} // namespace VTX
