// The X11 declarations come in with the framework's own, so that the window's size
// hints can be written with the framework's X connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "EmbeddedEditor.h"

#include "ui/Palette.h"

#include <cmath>

namespace VTX
{
class EmbeddedEditor::Holder : public juce::Component,
                               private juce::ComponentListener
{
public:
    Holder (juce::AudioProcessor& p, std::function<void (int, int)> ask)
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
        addToDesktop (0, reinterpret_cast<void*> (parent));
        setVisible (true);
        writeSizeHints();
        return true;
    }

    unsigned long windowId() const
    {
        return isOnDesktop() ? (unsigned long) reinterpret_cast<std::uintptr_t> (getWindowHandle()) : 0ul;
    }

    void setSizeFromHost (int width, int height)
    {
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

    void setHostScale (float newScale)
    {
        if (! (newScale > 0.0f) || ! std::isfinite (newScale))
            return;
        scale = newScale;
        if (editorWindow == nullptr)
            return;
        editorWindow->setScaleFactor (scale);
        fitToEditor();
        askHost();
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
        setSize (b.getWidth(), b.getHeight());
    }

    void askHost()
    {
        if (askHostToResize != nullptr)
            askHostToResize (getWidth(), getHeight());
    }

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        // The editor's own change (its size menu): the window follows it and the host
        // hears of it. A change the holder made for the host is not sent back.
        if (! wasResized || followingHost)
            return;
        fitToEditor();
        askHost();
    }

    // The sizes the window accepts, for hosts that embed it by its size hints (suil's
    // wrappers, in jalv and Ardour): the framework's own hints on a child window say
    // only its present size, and a host that takes that as the smallest size can
    // never shrink the window back after it grew.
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
            hints->min_width = hostPixels (limits->getMinimumWidth());
            hints->min_height = hostPixels (limits->getMinimumHeight());
            hints->max_width = hostPixels (limits->getMaximumWidth());
            hints->max_height = hostPixels (limits->getMaximumHeight());
            hints->base_width = getWidth();
            hints->base_height = getHeight();
            x11->xSetWMNormalHints (display, window, hints);
            x11->xFree (hints);
        }
    }

    juce::AudioProcessor& processor;
    std::function<void (int, int)> askHostToResize;
    std::unique_ptr<juce::AudioProcessorEditor> editorWindow;
    float scale = 1.0f;
    bool followingHost = false;   // resized() is passing the host's size to the editor
    bool followingEditor = false; // the holder is taking the editor's size

    JUCE_DECLARE_NON_COPYABLE (Holder)
};

EmbeddedEditor::EmbeddedEditor (juce::AudioProcessor& processor, std::function<void (int, int)> askHostToResize)
    : holder (std::make_unique<Holder> (processor, std::move (askHostToResize)))
{
}

EmbeddedEditor::~EmbeddedEditor() = default;

bool EmbeddedEditor::embedInto (unsigned long parent) { return holder->embedInto (parent); }
unsigned long EmbeddedEditor::windowId() const { return holder->windowId(); }
juce::Rectangle<int> EmbeddedEditor::size() const { return holder->getLocalBounds(); }
void EmbeddedEditor::setSizeFromHost (int width, int height) { holder->setSizeFromHost (width, height); }
juce::Rectangle<int> EmbeddedEditor::adjustedSize (int width, int height) const { return holder->adjustedSize (width, height); }
void EmbeddedEditor::setHostScale (float scale) { holder->setHostScale (scale); }
float EmbeddedEditor::hostScale() const noexcept { return holder->hostScale(); }
void EmbeddedEditor::setVisible (bool shouldBeVisible) { holder->setVisible (shouldBeVisible); }
juce::AudioProcessorEditor* EmbeddedEditor::editor() const { return holder->editor(); }
} // namespace VTX
