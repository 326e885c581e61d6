#include "EditorPictures.h"

#include "Artwork.h"
#include "BinaryData.h"
#include "KnobFrameGroups.h"
#include "PngReader.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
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
// its next frames. At 2x a dragged knob's frames are drawn ahead of it on a thread of
// the store's own (frameIfMade): a frame is 15 ms of drawing, and a drag that waited
// for each on the message thread moved in steps of that.
class EditorPictures::FrameStore
{
public:
    explicit FrameStore (Resolution r) : resolution (r) {}

    ~FrameStore()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
            queue.clear();
        }
        wake.notify_all();
        if (drawer.joinable())
            drawer.join(); // at most the frame being drawn
    }

    // Frame `index`, made now if it is not at hand.
    juce::Image frame (int index)
    {
        takeDrawn();
        if (auto found = kept (index); found.isValid())
            return found;

        juce::Image made;
        if (resolution == Resolution::x2)
        {
            made = drawFrame (index);
            ++makes;
        }
        else
        {
            made = fromGroup (index);
        }
        if (! made.isValid())
            return {};
        keep (index, made);
        return made;
    }

    // Frame `index` if it is at hand; otherwise nothing, and it is drawn on the store's
    // thread, followed by the frames the knob is heading for: those after it in the
    // direction the requests move, then two behind it. What the thread has not begun
    // when the next request comes is given up for that request's frames.
    juce::Image frameIfMade (int index)
    {
        takeDrawn();
        const int step = index > lastAhead ? 1 : index < lastAhead ? -1 : heading;
        heading = step;
        lastAhead = index;
        if (auto found = kept (index); found.isValid())
        {
            drawAhead (index + step, step);
            return found;
        }
        drawAhead (index, step);
        return {};
    }

    size_t bytes() const
    {
        size_t total = pixelBytes (group);
        for (auto& k : keptFrames)
            total += pixelBytes (k.second);
        const std::lock_guard<std::mutex> lock (mutex);
        for (auto& d : drawn)
            total += pixelBytes (d.second);
        return total;
    }

    bool holdsAny() const { return group.isValid() || ! keptFrames.empty(); }

    const Resolution resolution;

private:
    static juce::Image drawFrame (int index) { return asFromPng (art::renderKnobFrame (index, 2)); }

    juce::Image kept (int index)
    {
        const auto found = std::find_if (keptFrames.begin(), keptFrames.end(), [index] (auto& k) { return k.first == index; });
        if (found == keptFrames.end())
            return {};
        std::rotate (found, found + 1, keptFrames.end());
        return keptFrames.back().second;
    }

    void keep (int index, const juce::Image& made)
    {
        if (std::any_of (keptFrames.begin(), keptFrames.end(), [index] (auto& k) { return k.first == index; }))
            return;
        if ((int) keptFrames.size() == knobFramesKept)
            keptFrames.erase (keptFrames.begin());
        keptFrames.emplace_back (index, made);
    }

    // The frames the thread has drawn join the kept ones, as frames made here would.
    void takeDrawn()
    {
        std::vector<std::pair<int, juce::Image>> ready;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            ready.swap (drawn);
        }
        for (auto& [index, image] : ready)
        {
            ++makes;
            keep (index, image);
        }
    }

    void drawAhead (int from, int step)
    {
        constexpr int ahead = 6, behind = 2;
        std::deque<int> wanted;
        const auto want = [&] (int index) {
            if (index >= 0 && index < art::knobFrameCount
                && std::none_of (keptFrames.begin(), keptFrames.end(), [index] (auto& k) { return k.first == index; }))
                wanted.push_back (index);
        };
        for (int i = 0; i < ahead; ++i)
            want (from + i * step);
        for (int i = 1; i <= behind; ++i)
            want (from - i * step);
        {
            const std::lock_guard<std::mutex> lock (mutex);
            // Nothing twice: not the frame being drawn, nor one drawn and not yet taken.
            wanted.erase (std::remove_if (wanted.begin(), wanted.end(),
                                          [this] (int index) {
                                              return index == drawing
                                                     || std::any_of (drawn.begin(), drawn.end(), [index] (auto& d) { return d.first == index; });
                                          }),
                          wanted.end());
            queue.swap (wanted);
            if (! drawer.joinable())
                drawer = std::thread ([this] { drawQueued(); });
        }
        wake.notify_one();
    }

    // The store's thread: draws what is queued, one frame at a time, until the store
    // goes. The artwork's drawing keeps no state between calls and takes its memory
    // straight from the system, so it draws here as on the message thread.
    void drawQueued()
    {
        std::unique_lock<std::mutex> lock (mutex);
        for (;;)
        {
            wake.wait (lock, [this] { return stopping || ! queue.empty(); });
            if (stopping)
                return;
            const int index = queue.front();
            queue.pop_front();
            drawing = index;
            lock.unlock();
            auto made = drawFrame (index);
            lock.lock();
            drawing = -1;
            if (made.isValid())
                drawn.emplace_back (index, std::move (made));
        }
    }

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

    // The message thread's.
    std::vector<std::pair<int, juce::Image>> keptFrames;
    int decodedGroup = -1;
    juce::Image group;
    int lastAhead = -1, heading = 1;

    // Shared with the drawing thread, under the mutex.
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<int> queue;                           // frames to draw, the next first
    std::vector<std::pair<int, juce::Image>> drawn; // drawn, not yet taken
    int drawing = -1;
    bool stopping = false;
    std::thread drawer;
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
    auto store = instance().frames (resolution);
    KnobFrames::Source frame = [store] (int index) { return store->frame (index); };
    if (resolution != Resolution::x2)
        return { art::knobFrameCount, side, std::move (frame) };
    // A dragged knob's 2x frame not drawn yet: the 1x frame of the same angle (copied
    // from its group in a fifth of a millisecond) stands in while it is drawn.
    return { art::knobFrameCount, side, std::move (frame),
             [store, standIn = instance().frames (Resolution::x1)] (int index) -> KnobFrames::Shown {
                 if (auto made = store->frameIfMade (index); made.isValid())
                     return { made, true };
                 return { standIn->frame (index), false };
             } };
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
