// The X11 declarations come in with the framework's own, so that the window's size
// hints can be written with the framework's X connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "EmbeddedEditor.h"

#include "WindowManagerAtoms.h"

#include "ui/Palette.h"
#include "ui/WindowScaler.h"

#include <cmath>

namespace VTX
{
class EmbeddedEditor::Holder : public juce::Component,
                               private juce::ComponentListener
{
public:
    Holder (juce::AudioProcessor& p, std::function<bool (int, int)> ask)
        : processor (p), askHostToResize (std::move (ask)), editorWindow (p.createEditorIfNeeded())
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
        setVisible (true);
        writeSizeHints();
        return true;
    }

    void settle()
    {
        if (growingTo.isEmpty())
            return;
        // The host's window has grown to the size asked for, or will not: from now on
        // the user may make it smaller again, down to 100 %.
        if (parentSize().contains (growingTo.getBottomRight() - juce::Point<int> (1, 1)) || --settleCalls <= 0)
        {
            growingTo = {};
            writeSizeHints();
        }
    }

    unsigned long windowId() const
    {
        return isOnDesktop() ? (unsigned long) reinterpret_cast<std::uintptr_t> (getWindowHandle()) : 0ul;
    }

    void setSizeFromHost (int width, int height)
    {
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
        {
            const juce::ScopedValueSetter<bool> following (followingHost, true);
            const auto area = editorWindow->getLocalArea (this, getLocalBounds());
            editorWindow->setBoundsConstrained ({ area.getWidth(), area.getHeight() });
        }
        writeSizeHints();
    }

private:
    const juce::ComponentBoundsConstrainer* constrainer() const
    {
        return editorWindow != nullptr ? editorWindow->getConstrainer() : nullptr;
    }

    // The holder's size: the editor's, with the host's scale on it.
    void fitToEditor()
    {
        const juce::ScopedValueSetter<bool> following (followingEditor, true);
        const auto b = getLocalArea (editorWindow.get(), editorWindow->getLocalBounds());
        wanted = { b.getWidth(), b.getHeight() };
        setSize (b.getWidth(), b.getHeight());
    }

    // Whether the host agreed to the holder's present size.
    bool askHost()
    {
        // Hosts that embed through GTK (suil: jalv, Ardour) grow their window only to a
        // larger smallest size, never to a larger preferred one: while the host's
        // window is smaller than the size asked for, that size is the smallest.
        const auto parent = parentSize();
        growingTo = parent.getWidth() < getWidth() || parent.getHeight() < getHeight() ? getLocalBounds()
                                                                                        : juce::Rectangle<int>();
        settleCalls = 30;
        writeSizeHints();
        return askHostToResize == nullptr || askHostToResize (getWidth(), getHeight());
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
        const auto area = editorWindow->getLocalArea (this, getLocalBounds());
        editorWindow->setBounds ({ area.getWidth(), area.getHeight() });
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

    // The sizes the window accepts, for hosts that embed it by its size hints (suil's
    // wrappers, in jalv and Ardour): 100 % to 200 % of the design at the host's scale,
    // and the size it wants. The framework's own hints on a child window say only its
    // present size; a host that took that for the smallest size could never shrink
    // the window back after it grew.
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
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        if (auto* hints = x11->xAllocSizeHints())
        {
            hints->flags = PMinSize | PMaxSize | PBaseSize;
            hints->min_width = growingTo.isEmpty() ? hostPixels (limits->getMinimumWidth()) : growingTo.getWidth();
            hints->min_height = growingTo.isEmpty() ? hostPixels (limits->getMinimumHeight()) : growingTo.getHeight();
            hints->max_width = hostPixels (limits->getMaximumWidth());
            hints->max_height = hostPixels (limits->getMaximumHeight());
            hints->base_width = wanted.getWidth();
            hints->base_height = wanted.getHeight();
            x11->xSetWMNormalHints (display, window, hints);
            x11->xFree (hints);
        }
    }

    juce::AudioProcessor& processor;
    std::function<bool (int, int)> askHostToResize;
    std::unique_ptr<juce::AudioProcessorEditor> editorWindow;
    float scale = 1.0f;
    juce::Rectangle<int> wanted;    // the size last asked of the host, or set by it
    juce::Rectangle<int> growingTo; // a larger size asked of the host, not yet given
    int settleCalls = 0;
    unsigned long parentWindow = 0;
    bool followingHost = false;   // resized() is passing the host's size to the editor
    bool followingEditor = false; // the holder is taking the editor's size
    bool changingScale = false;   // the editor's size follows a new host scale

    JUCE_DECLARE_NON_COPYABLE (Holder)
};

EmbeddedEditor::EmbeddedEditor (juce::AudioProcessor& processor, std::function<bool (int, int)> askHostToResize)
{
    // Before the framework connects to the X server, which it does for the editor's
    // first window of the process: see WindowManagerAtomsHeld.
    WindowManagerAtomsHeld::beforeWindowOpens();
    holder = std::make_unique<Holder> (processor, std::move (askHostToResize));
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
