#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace VTX
{
// The plug-in's editor inside a window the host owns, as LV2's X11 UIs and CLAP's
// embedded X11 windows are: one X window of the plug-in's, a child of the host's,
// holding the editor. Sizes are in the host's pixels.
//
// Size rules, the same as the VST3 edition's:
// - The window opens at the size the user chose last (the editor's own), times the
//   host's display scale.
// - A size the host imposes (setSizeFromHost) is taken as it is, both edges, whichever
//   of them changed; the editor draws its design scaled uniformly and centred in it,
//   never stretched. Only the editor's limits apply to it, edge by edge (100 % to 200 %
//   at the host's scale): a window larger than 200 % shows the editor at 200 % in its
//   middle, on the background colour.
// - Where the host's own window is followed (HostSize::followsHostWindow), a new size
//   of that window is such a size too, taken when the host next gives the window time
//   (settle), unless a larger size the window asked for is still on its way. A larger
//   size has come once the part of the host's window its own windows show holds it;
//   one that has not within about a second will not (a tiling window manager keeps
//   its tile), and the window then asks for no more than 100 % and follows the host's.
// - The editor's own size changes (its size menu) and the host scale's are asked of
//   the host (`askHostToResize`, which answers whether the host agreed) and shown when
//   it agrees; a host that refuses keeps the window as it was.
// - The window tells the X server the sizes it accepts, 100 % to 200 % of the design
//   at the host's scale, so hosts that read the window's size hints can shrink it
//   back as well as grow it.
//
// Message thread (the host's UI thread) only.
class EmbeddedEditor
{
public:
    // How the host's size reaches the window. CLAP hosts say it (set_size), and their
    // window may hold more than the plug-in's. LV2 hosts resize the window they gave
    // the plug-in (ui:parent) and leave the plug-in's own inside it to the plug-in or to
    // a wrapper (suil's resize it, but not when they looked before it was there, as
    // jalv's under a tiling window manager can).
    enum class HostSize
    {
        told,
        followsHostWindow
    };

    EmbeddedEditor (juce::AudioProcessor& processor, std::function<bool (int width, int height)> askHostToResize,
                    HostSize hostSize = HostSize::told);
    ~EmbeddedEditor();

    // Puts the window into the host's X window `parent` (an X11 Window id) and shows
    // it. Returns false, with nothing shown, when there is no editor or no parent.
    bool embedInto (unsigned long parent);

    // The plug-in's own X window, 0 before embedInto.
    unsigned long windowId() const;

    juce::Rectangle<int> size() const;
    void setSizeFromHost (int width, int height);

    // The size nearest to `width` x `height` that shows the whole design without
    // bands: the design's aspect ratio, between 100 % and 200 % at the host's scale.
    juce::Rectangle<int> adjustedSize (int width, int height) const;

    // The host's display scale: the window grows by it, and the editor draws sharper.
    // Returns false, keeping the scale it had, for a request it refuses or a size the
    // host then refuses.
    bool setHostScale (float scale);
    float hostScale() const noexcept;

    void setVisible (bool shouldBeVisible);

    // Called whenever the host gives the window time (its idle or timer callback): ends
    // the wait for a size asked of the host, and follows the host's window.
    void settle();

    juce::AudioProcessorEditor* editor() const;

private:
    class Holder;
    std::unique_ptr<Holder> holder;
};
} // namespace VTX
