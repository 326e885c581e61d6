// The X11 declarations come in with the framework's own, so that the window's size
// hints can be written with the framework's X connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "EmbeddedEditor.h"

#include "WindowManagerAtoms.h"

#include "ui/Palette.h"
#include "ui/WindowScaler.h"

#include <cmath>
#include <optional>

namespace VTX
{
class EmbeddedEditor::Holder : public juce::Component,
                               private juce::ComponentListener
{
public:
    Holder (juce::AudioProcessor& p, std::function<bool (int, int)> ask, bool followHostWindow)
        : processor (p),
          askHostToResize (std::move (ask)),
          followsHostWindow (followHostWindow),
          editorWindow (p.createEditorIfNeeded())
    {
        setOpaque (true);
        if (editorWindow == nullptr)
            return;
        addAndMakeVisible (*editorWindow);
        editorWindow->addComponentListener (this);
        fitToEditor();
    }

    ~Holder() override
    {
        if (editorWindow == nullptr)
            return;
        editorWindow->removeComponentListener (this);
        removeFromDesktop();
        processor.editorBeingDeleted (editorWindow.get());
    }

    bool embedInto (unsigned long parent)
    {
        if (editorWindow == nullptr || parent == 0)
            return false;
        setVisible (false);
        // Resizable: the framework then writes no size limits of its own (for a window
        // that is not, it writes its present size as both the smallest and the largest).
        addToDesktop (juce::ComponentPeer::windowIsResizable, reinterpret_cast<void*> (parent));
        parentWindow = parent;
        // A host whose window is smaller than the size this one opens at is about to be
        // asked for it (LV2's ui:resize, right after): its window is not followed down
        // to what it has now.
        if (followsHostWindow)
            awaitHostSize();
        setVisible (true);
        writeSizeHints();
        return true;
    }

    void settle()
    {
        if (! growingTo.isEmpty())
        {
            // The host's window has grown to the size asked for, or will not: from now on
            // the user may make it smaller again, down to 100 %, and the window takes
            // whatever size the host's has. Grown is what can be seen of it: jalv's
            // area, tiled by i3 wide enough for the size and too low, was made as tall as
            // the larger smallest size, past the bottom of its window, which was not.
            const auto parent = parentSize();
            const bool grown = shownParentSize().contains (growingTo.getBottomRight() - juce::Point<int> (1, 1));
            if (grown || --settleCalls <= 0)
            {
                growingTo = {};
                followedParent = {};
                // A host that would not grow its window is followed: the window wants no
                // more than 100 % of it now, and a GTK host, which lays its window out again
                // only when asked, is asked once more: its area then fits its window, and
                // the window follows it.
                const bool refused = ! grown && followsHostWindow && ! parent.isEmpty();
                if (refused)
                    wanted = smallestSize();
                writeSizeHints();
                if (refused && askHostToResize != nullptr)
                    askHostToResize (wanted.getWidth(), wanted.getHeight());
            }
            return;
        }
        if (followsHostWindow)
            followHostWindow();
    }

    unsigned long windowId() const
    {
        return isOnDesktop() ? (unsigned long) reinterpret_cast<std::uintptr_t> (getWindowHandle()) : 0ul;
    }

    void setSizeFromHost (int width, int height)
    {
        // A size the host says counts from the host's window as it is now: only a later
        // change of that window is followed.
        if (followsHostWindow)
            followedParent = parentSize();
        wanted = { juce::jmax (1, width), juce::jmax (1, height) };
        setSize (juce::jmax (1, width), juce::jmax (1, height));
    }

    juce::Rectangle<int> adjustedSize (int width, int height) const
    {
        const auto* limits = constrainer();
        if (limits == nullptr)
            return { juce::jmax (1, width), juce::jmax (1, height) };

        // The largest whole design that fits the request, kept between the editor's
        // own limits, which have the design's aspect ratio.
        const double designWidth = limits->getMinimumWidth() * (double) scale;
        const double designHeight = limits->getMinimumHeight() * (double) scale;
        const double smallest = 1.0;
        const double largest = (double) limits->getMaximumWidth() / (double) limits->getMinimumWidth();
        const double s = juce::jlimit (smallest, largest, juce::jmin ((double) width / designWidth, (double) height / designHeight));
        return { juce::roundToInt (designWidth * s), juce::roundToInt (designHeight * s) };
    }

    bool setHostScale (float newScale)
    {
        const auto accepted = HostScale::accept (newScale);
        if (! accepted)
            return false;
        const float before = scale;
        scale = *accepted;
        if (editorWindow == nullptr)
            return true;
        {
            const juce::ScopedValueSetter<bool> rescaling (changingScale, true);
            editorWindow->setScaleFactor (scale);
        }
        fitToEditor();
        if (askHost())
            return true;

        // Refused: the window stays as the host has it, at the scale it had.
        scale = before;
        {
            const juce::ScopedValueSetter<bool> rescaling (changingScale, true);
            editorWindow->setScaleFactor (scale);
        }
        fitToEditor();
        growingTo = {};
        writeSizeHints();
        return false;
    }

    float hostScale() const noexcept { return scale; }

    juce::AudioProcessorEditor* editor() const { return editorWindow.get(); }

    void paint (juce::Graphics& g) override
    {
        // Only seen where a host's window is larger than the editor can grow.
        g.fillAll (Col::bg);
    }

    void resized() override
    {
        if (editorWindow != nullptr && ! followingEditor)
            fitEditorToHost();
        writeSizeHints();
    }

private:
    const juce::ComponentBoundsConstrainer* constrainer() const
    {
        return editorWindow != nullptr ? editorWindow->getConstrainer() : nullptr;
    }

    // The host's size for the editor as it is, both edges, whichever of them changed:
    // the editor draws any size letterboxed. Only its limits apply, edge by edge, and an
    // editor held at its largest size stands in the middle of a larger window. (The
    // editor's constrainer would take a change of one edge for a drag and keep the
    // design's proportions: a host that sets its width and then its height, as GTK's
    // layout passes in suil's wrapper do, got the design scaled to the height and
    // cropped at the right.)
    void fitEditorToHost()
    {
        const juce::ScopedValueSetter<bool> following (followingHost, true);
        const auto area = editorWindow->getLocalArea (this, getLocalBounds()); // in the editor's units
        int w = area.getWidth(), h = area.getHeight();
        if (const auto* limits = constrainer())
        {
            w = juce::jlimit (limits->getMinimumWidth(), limits->getMaximumWidth(), w);
            h = juce::jlimit (limits->getMinimumHeight(), limits->getMaximumHeight(), h);
        }
        editorWindow->setBounds (juce::jmax (0, (area.getWidth() - w) / 2), juce::jmax (0, (area.getHeight() - h) / 2), w, h);
    }

    // The host's window has a new size: the window takes what of it the host shows,
    // all of it from its top left corner, within the sizes it tells the X server it
    // accepts (JUCE's LV2 host leaves its window at 1 x 1 pixel and sizes the plug-in's
    // through ui:resize). Asked of the X server each time the host gives the window
    // time: the host's window is not a window of the framework's, so its events never
    // reach it. What is shown, not the whole: a GTK host lays its area out as large as
    // the size the window wants (the base size of its hints), past the bottom of its
    // own window where a tile keeps that lower, and the window would go on wanting that
    // size. Its top left corner: suil's wrapper centres a window larger than its area
    // (a larger smallest size, as while a growth is awaited) and leaves it there.
    void followHostWindow()
    {
        const auto parent = parentSize();
        if (parent.isEmpty() || parent == followedParent)
            return;
        followedParent = parent;
        auto shown = shownParentSize();
        if (shown.isEmpty())
            shown = parent;
        const auto smallest = smallestSize();
        const int w = juce::jmax (shown.getWidth(), smallest.getWidth());
        const int h = juce::jmax (shown.getHeight(), smallest.getHeight());
        if (w != getWidth() || h != getHeight() || getPosition() != juce::Point<int>())
        {
            wanted = { w, h };
            setBounds (0, 0, w, h);
            // Moved and grown at once, the window is repainted only where the X server
            // reports it exposed, which left the new right-hand band unpainted.
            repaint();
        }
    }

    // The holder's size: the editor's, with the host's scale on it.
    void fitToEditor()
    {
        const juce::ScopedValueSetter<bool> following (followingEditor, true);
        editorWindow->setTopLeftPosition (0, 0);
        const auto b = getLocalArea (editorWindow.get(), editorWindow->getLocalBounds());
        wanted = { b.getWidth(), b.getHeight() };
        setSize (b.getWidth(), b.getHeight());
    }

    // Whether the host agreed to the holder's present size.
    bool askHost()
    {
        awaitHostSize();
        writeSizeHints();
        return askHostToResize == nullptr || askHostToResize (getWidth(), getHeight());
    }

    // Hosts that embed through GTK (suil: jalv, Ardour) grow their window only to a
    // larger smallest size, never to a larger preferred one: while the host's window is
    // smaller than the holder's size, that size is the smallest, for up to 30 of the
    // host's idle calls (about a second).
    void awaitHostSize()
    {
        const auto parent = shownParentSize();
        growingTo = parent.getWidth() < getWidth() || parent.getHeight() < getHeight() ? getLocalBounds()
                                                                                        : juce::Rectangle<int>();
        settleCalls = 30;
    }

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        // The editor's own change (its size menu): the window follows it and the host
        // hears of it. A change the holder made for the host is not sent back.
        if (! wasResized || followingHost || changingScale)
            return;
        const auto before = wanted;
        fitToEditor();
        if (askHost() || before.isEmpty())
            return;

        // Refused: the editor goes back to the size the host's window has.
        growingTo = {};
        const juce::ScopedValueSetter<bool> following (followingHost, true);
        setSize (before.getWidth(), before.getHeight());
        wanted = before;
        fitEditorToHost();
        writeSizeHints();
    }

    // The host's window that holds this one, as the X server has it (empty when
    // unknown).
    juce::Rectangle<int> parentSize() const
    {
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        if (display == nullptr || parentWindow == 0)
            return {};
        ::Window root = 0;
        int x = 0, y = 0;
        unsigned int w = 0, h = 0, border = 0, depth = 0;
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        if (juce::X11Symbols::getInstance()->xGetGeometry (display, (::Drawable) parentWindow, &root, &x, &y, &w, &h,
                                                            &border, &depth)
            == 0)
            return {};
        return { (int) w, (int) h };
    }

    // The part of the host's window that its own windows show: its size, less what
    // lies past the edges of the windows that hold it, up to the host's top-level
    // window (or the window manager's frame around it). What lies past the screen's
    // edges counts as shown: the user may move the window there.
    juce::Rectangle<int> shownParentSize() const
    {
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        if (display == nullptr || parentWindow == 0)
            return {};
        auto* x11 = juce::X11Symbols::getInstance();
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        const auto geometry = [&] (::Window window) -> std::optional<juce::Rectangle<int>> {
            ::Window root = 0;
            int x = 0, y = 0;
            unsigned int w = 0, h = 0, border = 0, depth = 0;
            if (x11->xGetGeometry (display, (::Drawable) window, &root, &x, &y, &w, &h, &border, &depth) == 0)
                return std::nullopt;
            // Inside its parent, past the parent's border.
            return juce::Rectangle<int> (x + (int) border, y + (int) border, (int) w, (int) h);
        };
        const auto parentOf = [&] (::Window window, ::Window& root) -> ::Window {
            ::Window parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (x11->xQueryTree (display, window, &root, &parent, &children, &count) == 0)
                parent = 0;
            if (children != nullptr)
                x11->xFree (children);
            return parent;
        };

        auto window = (::Window) parentWindow;
        const auto own = geometry (window);
        if (! own)
            return {};
        auto shown = own->withZeroOrigin(); // in `window`'s coordinates
        for (int depth = 0; depth < 32; ++depth)
        {
            ::Window root = 0;
            const auto holder = parentOf (window, root);
            const auto where = geometry (window);
            if (holder == 0 || holder == root || ! where)
                break;
            const auto holderSize = geometry (holder);
            if (! holderSize)
                break;
            shown = (shown + where->getPosition()).getIntersection (holderSize->withZeroOrigin());
            window = holder;
        }
        return { shown.getWidth(), shown.getHeight() };
    }

    // The sizes the window accepts, for hosts that embed it by its size hints (suil's
    // wrappers, in jalv and Ardour): 100 % to 200 % of the design at the host's scale,
    // or the size it wants where that is larger (a host's window followed, shown with
    // the editor at 200 % in its middle: suil's wrapper keeps a window within its
    // largest size and centres it, leaving its own background beside it), and the size
    // it wants. The framework's own hints on a child window say only its present size;
    // a host that took that for the smallest size could never shrink the window back
    // after it grew.
    void writeSizeHints()
    {
        const auto* limits = constrainer();
        const auto window = (::Window) windowId();
        if (limits == nullptr || window == 0)
            return;

        auto* x11 = juce::X11Symbols::getInstance();
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        if (display == nullptr)
            return;

        const auto hostPixels = [this] (int designPixels) { return (int) std::ceil ((double) designPixels * scale); };
        const auto smallest = smallestSize();
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        if (auto* hints = x11->xAllocSizeHints())
        {
            hints->flags = PMinSize | PMaxSize | PBaseSize;
            hints->min_width = growingTo.isEmpty() ? smallest.getWidth() : growingTo.getWidth();
            hints->min_height = growingTo.isEmpty() ? smallest.getHeight() : growingTo.getHeight();
            hints->max_width = juce::jmax (hostPixels (limits->getMaximumWidth()), wanted.getWidth());
            hints->max_height = juce::jmax (hostPixels (limits->getMaximumHeight()), wanted.getHeight());
            hints->base_width = wanted.getWidth();
            hints->base_height = wanted.getHeight();
            x11->xSetWMNormalHints (display, window, hints);
            x11->xFree (hints);
        }
    }

    // 100 % of the design at the host's scale, in the host's pixels.
    juce::Rectangle<int> smallestSize() const
    {
        const auto* limits = constrainer();
        if (limits == nullptr)
            return {};
        return { (int) std::ceil ((double) limits->getMinimumWidth() * scale),
                 (int) std::ceil ((double) limits->getMinimumHeight() * scale) };
    }

    juce::AudioProcessor& processor;
    std::function<bool (int, int)> askHostToResize;
    const bool followsHostWindow;
    std::unique_ptr<juce::AudioProcessorEditor> editorWindow;
    float scale = 1.0f;
    juce::Rectangle<int> wanted;    // the size last asked of the host, or set by it
    juce::Rectangle<int> growingTo; // a larger size asked of the host, not yet given
    juce::Rectangle<int> followedParent; // the host's window's size when last followed or told
    int settleCalls = 0;
    unsigned long parentWindow = 0;
    bool followingHost = false;   // resized() is passing the host's size to the editor
    bool followingEditor = false; // the holder is taking the editor's size
    bool changingScale = false;   // the editor's size follows a new host scale

    JUCE_DECLARE_NON_COPYABLE (Holder)
};

EmbeddedEditor::EmbeddedEditor (juce::AudioProcessor& processor, std::function<bool (int, int)> askHostToResize,
                                HostSize hostSize)
{
    // Before the framework connects to the X server, which it does for the editor's
    // first window of the process: see WindowManagerAtomsHeld.
    WindowManagerAtomsHeld::beforeWindowOpens();
    holder = std::make_unique<Holder> (processor, std::move (askHostToResize), hostSize == HostSize::followsHostWindow);
}

EmbeddedEditor::~EmbeddedEditor() = default;

bool EmbeddedEditor::embedInto (unsigned long parent) { return holder->embedInto (parent); }
unsigned long EmbeddedEditor::windowId() const { return holder->windowId(); }
juce::Rectangle<int> EmbeddedEditor::size() const { return holder->getLocalBounds(); }
void EmbeddedEditor::setSizeFromHost (int width, int height) { holder->setSizeFromHost (width, height); }
juce::Rectangle<int> EmbeddedEditor::adjustedSize (int width, int height) const { return holder->adjustedSize (width, height); }
bool EmbeddedEditor::setHostScale (float scale) { return holder->setHostScale (scale); }
float EmbeddedEditor::hostScale() const noexcept { return holder->hostScale(); }
void EmbeddedEditor::setVisible (bool shouldBeVisible) { holder->setVisible (shouldBeVisible); }
void EmbeddedEditor::settle() { holder->settle(); }
juce::AudioProcessorEditor* EmbeddedEditor::editor() const { return holder->editor(); }
} // namespace VTX
