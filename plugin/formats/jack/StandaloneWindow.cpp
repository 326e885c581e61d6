/*
 * Shows the plug-in's editor with a status strip for JACK beneath it, in one native window. The
 * strip polls the engine on a timer: each tick notices a lost server, counts down to another
 * attempt and refreshes the text, which is also how new xruns and settings problems appear. Clicks
 * on its menus act on the JACK client directly and then refresh. Content holds the editor and the
 * strip, and the editor's size decides the size of everything around it.
 */
#include "StandaloneWindow.h"

#include "PluginProcessor.h"
#include "formats/WindowManagerAtoms.h"
#include "ui/Palette.h"

#include <BinaryData.h>

namespace VTX
{
namespace
{
// Seconds between the strip's own tries to reach a server, in timer ticks (4 a second).
constexpr int ticksPerRetry = 12;
// With 12 ticks per retry this makes 3 seconds between tries.
constexpr int timerHz = 4;
} // namespace

JackBar::JackBar (StandaloneEngine& e) : engine (e)
{
    setLookAndFeel (&look);
    status.setFont (makeFont (13.0f, false, 0.0f));
    status.setColour (juce::Label::textColourId, Col::text);
    status.setComponentID ("jackStatus");
    addAndMakeVisible (status);
    for (auto* b : { &inputs, &outputs, &retryButton })
        addAndMakeVisible (*b);
    inputs.setComponentID ("jackInputs");
    outputs.setComponentID ("jackOutputs");
    retryButton.setComponentID ("jackRetry");

    // The menu is built at each click, so its ports and ticks are those of that moment.
    inputs.onClick = [this] { connectionMenu (true).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (inputs)); };
    outputs.onClick = [this] { connectionMenu (false).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (outputs)); };
    retryButton.onClick = [this] { retry(); };

    refresh();
    startTimerHz (timerHz);
}

JackBar::~JackBar()
{
    // The look is a member and is destroyed before the Component base, which must not be left
    // pointing at it.
    setLookAndFeel (nullptr);
}

bool JackBar::retry()
{
    juce::String message;
    const auto opened = engine.connect (message);
    problem = opened == JackClient::Opened::yes ? juce::String() : message;
    connectNote = engine.connectNote();
    // After Opened::failed the timer makes no more tries, though the Retry button still works; any
    // other result leaves them on.
    retryByItself = opened != JackClient::Opened::failed;
    ticksToRetry = ticksPerRetry;
    refresh();
    return opened == JackClient::Opened::yes;
}

juce::String JackBar::shownText() const
{
    const auto settings = engine.settingsProblem (true);
    const auto jack = statusText();
    return settings.isEmpty() ? jack : settings + juce::String::fromUTF8 ("  \xc2\xb7  ") + jack;
}

juce::String JackBar::statusText() const
{
    auto& jack = engine.jack();
    if (! jack.isOpen())
        return problem.isNotEmpty() ? problem : juce::String ("Not connected to JACK.");
    if (jack.serverLost())
        return "The JACK server stopped. Start it again; Halcyra reconnects by itself.";
    const auto dot = juce::String::fromUTF8 ("  \xc2\xb7  ");
    auto text = "JACK: " + jack.clientName() + dot + juce::String (juce::roundToInt (jack.sampleRate())) + " Hz" + dot
                + juce::String (jack.blockSize()) + " frames";
    if (jack.xruns() > 0)
        text << dot << jack.xruns() << (jack.xruns() == 1 ? " xrun" : " xruns");
    if (connectNote.isNotEmpty())
        text << dot << connectNote;
    return text;
}

// Builds the menu without showing it. The items' actions run later, after this function has
// returned, so they capture the ports and flags by value and reach the client through the engine.
juce::PopupMenu JackBar::connectionMenu (bool forInputs)
{
    auto& jack = engine.jack();
    juce::PopupMenu menu;
    menu.setLookAndFeel (&look); // the editor's menus' look
    if (! jack.isOpen() || jack.serverLost())
    {
        menu.addItem ("Not connected to JACK", false, false, nullptr);
        return menu;
    }

    const JackClient::Port sides[] = { forInputs ? JackClient::inLeft : JackClient::outLeft,
                                       forInputs ? JackClient::inRight : JackClient::outRight };
    for (auto side : sides)
    {
        const bool left = side == JackClient::inLeft || side == JackClient::outLeft;
        menu.addSectionHeader (juce::String (left ? "Left " : "Right ") + (forInputs ? "input from" : "output to"));
        const auto connected = jack.connections (side);
        const auto candidates = jack.candidates (side);
        if (candidates.isEmpty())
            menu.addItem ("(no ports)", false, false, nullptr);
        for (const auto& other : candidates)
        {
            // Fixed when the menu is built: a click does the opposite of what the tick showed,
            // even if another program has changed the connection since.
            const bool on = connected.contains (other);
            menu.addItem (other, true, on, [this, side, other, on] {
                auto& j = engine.jack();
                on ? j.disconnect (side, other) : j.connect (side, other);
                refresh();
            });
        }
    }
    menu.addSeparator();
    menu.addItem (forInputs ? "Connect the system capture ports" : "Connect the system playback ports", [this, forInputs] {
        // The two flags select inputs and outputs, so this connects just the side the menu is for.
        // The result replaces the note from the last connection attempt.
        const auto missed = engine.jack().connectToSystem (forInputs, ! forInputs);
        connectNote = missed.isEmpty() ? juce::String() : "Not connected: " + missed.joinIntoString ("; ") + ".";
        refresh();
    });
    menu.addItem ("Disconnect all", [this, sides] {
        auto& j = engine.jack();
        for (auto side : sides)
            for (const auto& other : j.connections (side))
                j.disconnect (side, other);
        refresh();
    });
    return menu;
}

void JackBar::paint (juce::Graphics& g)
{
    g.fillAll (Col::panel);
    g.setColour (Col::metalDark.withAlpha (0.4f));
    g.drawHorizontalLine (0, 0.0f, (float) getWidth());
}

void JackBar::resized()
{
    auto area = getLocalBounds().reduced (6, 4);
    // The connection menus and the Retry button share the right end of the strip, and
    // shownConnected decides which is there. The label gets what remains, so it is placed last.
    retryButton.setVisible (! shownConnected);
    inputs.setVisible (shownConnected);
    outputs.setVisible (shownConnected);
    if (shownConnected)
    {
        outputs.setBounds (area.removeFromRight (80));
        area.removeFromRight (6);
        inputs.setBounds (area.removeFromRight (80));
    }
    else
    {
        retryButton.setBounds (area.removeFromRight (80));
    }
    area.removeFromRight (6);
    status.setBounds (area);
}

void JackBar::refresh()
{
    // The timer asks four times a second; the strip changes only when what it says does.
    const auto text = shownText();
    const bool connected = engine.jack().isOpen() && ! engine.jack().serverLost();
    // The label's text doubles as the record of what was last shown. The connection is compared
    // too, because it changes the buttons and not just the words.
    if (text == status.getText() && connected == shownConnected)
        return;
    shownConnected = connected;
    // A problem with the remembered settings is told in the accent colour.
    status.setColour (juce::Label::textColourId, engine.settingsProblem().isEmpty() ? Col::text : Col::gold);
    status.setText (text, juce::dontSendNotification);
    const auto settings = engine.settingsProblem();
    status.setTooltip (settings.isEmpty() ? text : settings + "\n" + statusText());
    // The strip's own size has not changed, so the framework would not lay it out again; the
    // buttons must still be swapped.
    resized();
    repaint();
}

void JackBar::timerCallback()
{
    auto& jack = engine.jack();
    if (jack.isOpen() && jack.serverLost())
    {
        jack.close(); // the server went away: try again below, as for no server
        retryByItself = true;
    }
    // The countdown moves just while the client is closed, since the tests before it stop the
    // decrement. From 12 it reaches 0 on the twelfth tick. It starts at 0, so with no earlier
    // attempt the first tick tries at once.
    if (! jack.isOpen() && retryByItself && --ticksToRetry <= 0)
        retry();
    refresh();
}

//==============================================================================
class StandaloneWindow::Content : public juce::Component
{
public:
    // The editor is made from the engine's processor and owned here, so the engine must outlive
    // this component.
    explicit Content (StandaloneEngine& engine)
        : editor (engine.processor().createEditorIfNeeded()), bar (engine)
    {
        addAndMakeVisible (*editor);
        addAndMakeVisible (bar);
        fitToEditor();
    }

    ~Content() override
    {
        editor.reset(); // tells the processor, which still lives
    }

    void resized() override
    {
        auto area = getLocalBounds();
        bar.setBounds (area.removeFromBottom (JackBar::height));
        // Setting the bounds calls childBoundsChanged(), which resizes this component again; the
        // comparison skips a needless round.
        if (editor->getBounds() != area)
            editor->setBounds (area);
    }

    // The editor's size menu resizes the editor; the window follows it.
    void childBoundsChanged (juce::Component* child) override
    {
        if (child == editor.get())
            fitToEditor();
    }

    void fitToEditor()
    {
        // An editor of 800 by 500 makes this 800 by 532. resized() then takes the strip's 32 off
        // the bottom and finds the editor's bounds already right, so the exchange ends there.
        setSize (editor->getWidth(), editor->getHeight() + JackBar::height);
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    JackBar bar;
};

StandaloneWindow::StandaloneWindow (StandaloneEngine& engine, std::function<void()> onClose)
    : juce::DocumentWindow ("Halcyra", Col::bg, juce::DocumentWindow::closeButton | juce::DocumentWindow::minimiseButton),
      content (std::make_unique<Content> (engine)),
      closed (std::move (onClose))
{
    const auto& name = engine.options().clientName;
    if (name != "Halcyra")
        setName (juce::String::fromUTF8 ("Halcyra \xe2\x80\x94 ") + name);
    setUsingNativeTitleBar (true);
    // The window takes its size from the content, which stays owned by the unique_ptr.
    setContentNonOwned (content.get(), true);
    setResizable (false, false);
    // Comes after the content is set, since it centres with the size the content gave the window.
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
    // The native window exists now: it takes the icon task bars and switchers show.
    if (auto* peer = getPeer())
        peer->setIcon (juce::ImageCache::getFromMemory (BinaryData::logo_vtx_png, BinaryData::logo_vtx_pngSize));
    nameTheWindowsClass();
}

void StandaloneWindow::nameTheWindowsClass()
{
    // Desktops match a window to its desktop entry (halcyra.desktop, StartupWMClass)
    // by the X class hint, which the framework sets only for its own application class.
    if (auto* handle = getWindowHandle())
        setWindowClass ((unsigned long) (juce::pointer_sized_uint) handle, "halcyra", "Halcyra");
}

StandaloneWindow::~StandaloneWindow()
{
    // The content member is destroyed before the window's base class, so the base has to let go of
    // it first.
    clearContentComponent();
}

void StandaloneWindow::closeButtonPressed()
{
    // Calling an empty std::function would throw. The window neither hides nor deletes itself:
    // that is left to the callback.
    if (closed)
        closed();
}

juce::AudioProcessorEditor* StandaloneWindow::editor() const
{
    return content->editor.get();
}

JackBar& StandaloneWindow::jackBar()
{
    return content->bar;
}
} // namespace VTX
