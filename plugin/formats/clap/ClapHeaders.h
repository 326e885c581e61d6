#pragma once

// The CLAP 1.x headers the client is written against (found by the build, see
// cmake/ClapEdition.cmake): the entry, the plug-in factory, processing and events,
// streams, and the extensions the client offers or asks the host for.
#include <clap/entry.h>
#include <clap/events.h>
#include <clap/host.h>
#include <clap/plugin-factory.h>
#include <clap/plugin-features.h>
#include <clap/plugin.h>
#include <clap/process.h>
#include <clap/stream.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>

static_assert (CLAP_VERSION_MAJOR == 1, "the CLAP client is written for CLAP 1.x");
