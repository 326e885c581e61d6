/*
 * Renders the plug-in's graph, scope, knob, controls and bypass button in chosen states and saves
 * enlarged PNGs for a person to look at; it asserts nothing. Each block sets up its own objects,
 * draws them through the render helpers over the panel colour and hands the image to a save
 * function that writes into a fixed folder, with no environment variable to switch it on.
 */
#include "PluginProcessor.h"
#include "Render.h"
#include "ui/FreqGraph.h"
#include "ui/LogoBypassButton.h"
#include "ui/LookAndFeel.h"
#include "ui/Palette.h"
#include "ui/ScopeView.h"
#include <gtest/gtest.h>
#include <cmath>

static void save (const juce::Image& img, const char* name, int scale = 2)
{
    // Low resampling quality keeps the enlarged pixels as hard blocks. The inner scope ends the
    // Graphics before the image is encoded.
    juce::Image big (juce::Image::ARGB, img.getWidth() * scale, img.getHeight() * scale, true);
    { juce::Graphics g (big); g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
      g.drawImage (img, 0, 0, big.getWidth(), big.getHeight(), 0, 0, img.getWidth(), img.getHeight()); }
    juce::File f (juce::String ("/tmp/comp_snap/") + name + ".png"); f.deleteFile();
    juce::FileOutputStream out (f); juce::PNGImageFormat().writeImageToStream (big, out);
}

TEST (Scratch, preview)
{
    const auto bg = VTX::Col::panel;
    { FreqGraph g; g.setSize (520, 192); for (int s : {0,1,2}) { g.slopeIndex = s; g.freq = s == 0 ? 60.f : s == 1 ? 120.f : 300.f; save (render::component (g, bg), ("graph_" + std::to_string (s)).c_str()); } }
    { WidenerProcessor p; ScopeView v (p); v.setSize (232, 192);
      // The fixed seed repeats the same dots on each run. The sine a, up to 0.6, is common to both
      // channels; the noise b, up to 0.15, is added left and subtracted right.
      juce::Random rnd (3);
      for (int i = 0; i < 1024; ++i) { float a = std::sin (i * 0.07f) * 0.6f, b = (rnd.nextFloat() - 0.5f) * 0.3f; p.scopeL[i] = a + b; p.scopeR[i] = a - b; }
      // The meter eases toward the correlation with each paint, so ten pictures are discarded
      // before the saved one.
      p.scopeWritePos = 500; p.correlation = 0.72f; for (int k = 0; k < 10; ++k) render::component (v, bg);
      save (render::component (v, bg), "scope_signal"); }
    { VTX::LookAndFeel look; juce::Slider s; s.setLookAndFeel (&look);
      // The angles span 270 degrees, from 1.25 to 2.75 pi, so position 0.35 lies at 1.775 pi.
      for (float pos : {0.0f, 0.35f, 1.0f}) {
        auto img = render::drawn (140, 114, [&] (juce::Graphics& g) { look.drawRotarySlider (g, 0, 0, 140, 114, pos, 1.25f * 3.14159f, 2.75f * 3.14159f, s); }, bg);
        save (img, ("knob_fb_" + std::to_string ((int) (pos * 100))).c_str()); }
      s.setLookAndFeel (nullptr); }
    { VTX::LookAndFeel look; juce::Component c; c.setLookAndFeel (&look); c.setSize (400, 120);
      juce::TextButton a ("MONO CHECK"), b ("DELTA"); a.setBounds (10, 10, 118, 40); b.setBounds (140, 10, 118, 40); b.setToggleState (true, juce::dontSendNotification);
      juce::ComboBox box; box.addItem ("24 dB/oct", 2); box.setSelectedId (2); box.setBounds (270, 15, 118, 30);
      juce::Slider bar (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox); bar.setBounds (10, 60, 20, 55); bar.setValue (0.6);
      juce::Label l ("", "MONO MAKER"); l.setBounds (140, 70, 118, 18); l.setJustificationType (juce::Justification::centred); l.setColour (juce::Label::textColourId, VTX::Col::metalDark);
      // The children take their look from c, which does not own them; as later locals they are
      // destroyed before it.
      for (auto* k : std::initializer_list<juce::Component*> { &a, &b, &box, &bar, &l }) c.addAndMakeVisible (k);
      save (render::component (c, bg), "controls");
      c.setLookAndFeel (nullptr); }
    { LogoBypassButton btn; btn.setSize (60, 60); juce::Image logo (juce::Image::ARGB, 320, 251, true);
      { juce::Graphics g (logo); g.setColour (VTX::Col::metalLight); g.fillEllipse (40, 10, 240, 231); g.setColour (VTX::Col::bg); g.setFont (120.0f); g.drawText ("V", logo.getBounds(), juce::Justification::centred); }
      btn.logo = logo; save (render::component (btn, bg), "bypass_off", 4);
      btn.setToggleState (true, juce::dontSendNotification); save (render::component (btn, bg), "bypass_on", 4); }
}
