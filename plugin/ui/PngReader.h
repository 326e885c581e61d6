#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace VTX
{
// Decodes an 8-bit RGB or RGBA PNG (non-interlaced, as the artwork's generator writes
// them) straight into a software image: RGB for RGB, premultiplied ARGB for RGBA, the
// pixels the framework's PNG reader gives. It reads the bytes in place and decodes
// row by row into the image itself: the framework's reader decodes into a buffer of
// its own as large as the picture first, and a picture-sized buffer freed is one a
// host's heap keeps (glibc serves later large blocks from the heap once one such block
// went back), so every window of a process would leave it resident.
//
// An empty image for anything else (another depth or colour type, interlaced, bytes
// that are no PNG, truncated or failing their checksums), and never a crash: libpng's
// errors return here.
juce::Image readPng (const void* data, size_t size);
} // namespace VTX
