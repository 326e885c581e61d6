#pragma once

#include <juce_core/juce_core.h>

namespace VTX
{
// `halcyra render`: the options after "render"; returns the exit status (0 when every
// file was written, 1 when any was not, 2 for a command line it cannot do).
//
// Each file is rendered on one thread, with a processor of that thread's own, from the
// same start: the defaults, the preset, the --set values in order, set before the
// processor is prepared for the file, so they play from its first sample. Files are
// independent: each one prepares its processor afresh. On a terminal, a progress line
// and a summary go to standard error (not with --quiet); errors and warnings always
// do, one line each, naming the file. SIGINT, SIGTERM and SIGHUP stop the run between
// two blocks: the files being rendered are dropped (nothing of them stays) and it ends
// with 1.
int runRender (const juce::StringArray& args);
} // namespace VTX
