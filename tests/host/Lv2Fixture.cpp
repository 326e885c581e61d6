/*
 * Connects the tests to the LV2 bundle from two sides: it loads the plug-in through JUCE's LV2
 * host, and it takes apart the Turtle text that host saves as state. Loading goes from a lookup by
 * URI to an instance, then compares the libraries mapped into the process with the bundle's own.
 * On the state side, a serd parse finds the StateString literal; one helper decodes that literal
 * to the plug-in's block, another swaps it for a different string. Absent or unusable state comes
 * back as nullopt, which callers can tell from a block that is present but empty.
 */
#include "Lv2Fixture.h"

#include <serd/serd.h>

#include <fstream>
#include <string>

using namespace VTX;
using namespace VTX::test;

namespace VTX::test::host
{
juce::File& lv2Bundle()
{
    static juce::File bundle;
    return bundle;
}

juce::String lv2Uri()
{
    return HALCYRA_LV2_URI;
}

namespace
{
juce::PluginDescription findByUri (juce::LV2PluginFormat& format)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, lv2Uri());
    // Copies the description out, since the array deletes its elements on return. An empty
    // description stands for "not found", and callers test its fileOrIdentifier.
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

// The format has loaded the default folders (~/.lv2, /usr/lib/lv2, ...) when it was
// constructed; a bundle anywhere else is found by scanning the folder that holds it.
juce::PluginDescription describeWith (juce::LV2PluginFormat& format, const juce::File& bundle)
{
    if (auto desc = findByUri (format); desc.fileOrIdentifier.isNotEmpty())
        return desc;
    // The search is run for its effect on the format, so its result is dropped and the URI is
    // looked up again.
    format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
    return findByUri (format);
}
} // namespace

juce::PluginDescription describeLv2 (const juce::File& bundle)
{
    juce::LV2PluginFormat format;
    return describeWith (format, bundle);
}

// Uses EXPECT because gtest's ASSERT cannot return from a function with a result. A failed
// creation is therefore recorded and still returns null, which the caller must check.
std::unique_ptr<juce::AudioPluginInstance> createLv2Instance (const juce::File& bundle, double sampleRate, int blockSize)
{
    juce::LV2PluginFormat format;
    const auto desc = describeWith (format, bundle);
    EXPECT_FALSE (desc.fileOrIdentifier.isEmpty()) << "JUCE's LV2 host finds no plug-in <" << lv2Uri() << ">";

    juce::String error;
    auto instance = format.createInstanceFromDescription (desc, sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;

    const auto expected = bundle.getChildFile ("libHalcyra.so").getFullPathName();
    for (const auto& loaded : loadedLv2Libraries())
        EXPECT_EQ (loaded, expected) << "the LV2 host loaded another bundle with the same URI first; "
                                        "remove that installed copy to test the build's bundle";
    return instance;
}

juce::StringArray loadedLv2Libraries()
{
    juce::StringArray libraries;
    std::ifstream maps ("/proc/self/maps");
    for (std::string line; std::getline (maps, line);)
    {
        // A mapping backed by a file ends in its absolute path, so the text from the first slash
        // is the path; anonymous mappings have none. One library fills several lines, hence the
        // duplicate check below.
        const auto slash = line.find ('/');
        if (slash == std::string::npos)
            continue;
        const juce::File file (juce::String (line.substr (slash)));
        if (file.getFileName() == "libHalcyra.so" && file.getParentDirectory().hasFileExtension ("lv2"))
            libraries.addIfNotAlreadyThere (file.getFullPathName());
    }
    return libraries;
}

namespace
{
// Collects the object of the one statement whose predicate is the plug-in's
// StateString property, expanding prefixed names as the Turtle defines them.
struct StateStringFinder
{
    SerdEnv* env = serd_env_new (nullptr);
    juce::String property = lv2Uri() + ":StateString";
    std::optional<juce::String> value;

    ~StateStringFinder() { serd_env_free (env); }

    static SerdStatus onBase (void* handle, const SerdNode* uri)
    {
        return serd_env_set_base_uri (static_cast<StateStringFinder*> (handle)->env, uri);
    }

    static SerdStatus onPrefix (void* handle, const SerdNode* name, const SerdNode* uri)
    {
        return serd_env_set_prefix (static_cast<StateStringFinder*> (handle)->env, name, uri);
    }

    static SerdStatus onStatement (void* handle, SerdStatementFlags, const SerdNode*, const SerdNode*,
                                   const SerdNode* predicate, const SerdNode* object, const SerdNode*, const SerdNode*)
    {
        auto& self = *static_cast<StateStringFinder*> (handle);
        // A prefixed predicate becomes a full URI here; if expansion gives nothing, the raw text
        // is compared instead. The text may point into the expanded node, so that is freed only
        // after the comparison.
        SerdNode expanded = serd_env_expand_node (self.env, predicate);
        const auto* text = expanded.buf != nullptr ? expanded.buf : predicate->buf;
        if (juce::String::fromUTF8 (reinterpret_cast<const char*> (text)) == self.property && object->type == SERD_LITERAL)
            self.value = juce::String::fromUTF8 (reinterpret_cast<const char*> (object->buf), (int) object->n_bytes);
        serd_node_free (&expanded);
        return SERD_SUCCESS;
    }
};
} // namespace

std::optional<juce::String> stateStringInHostState (const juce::MemoryBlock& hostState)
{
    StateStringFinder finder;
    auto* reader = serd_reader_new (SERD_TURTLE, &finder, nullptr, StateStringFinder::onBase,
                                    StateStringFinder::onPrefix, StateStringFinder::onStatement, nullptr);
    const auto text = hostState.toString();
    const auto status = serd_reader_read_string (reader, reinterpret_cast<const uint8_t*> (text.toRawUTF8()));
    serd_reader_free (reader);

    // SERD_FAILURE is serd's non-fatal status and the codes above it are errors. Broken Turtle
    // thus yields nullopt even if a value was found before the error.
    if (status > SERD_FAILURE)
        return std::nullopt;
    return finder.value;
}

std::optional<juce::MemoryBlock> pluginBlockFromHostState (const juce::MemoryBlock& hostState)
{
    const auto stateString = stateStringInHostState (hostState);
    if (! stateString.has_value())
        return std::nullopt;

    // An empty string skips decoding, which would reject it for lacking the size and dot, and
    // gives an empty block.
    juce::MemoryBlock block;
    if (stateString->isNotEmpty() && ! block.fromBase64Encoding (*stateString))
        return std::nullopt;
    return block;
}

std::optional<juce::MemoryBlock> hostStateWithStateString (const juce::MemoryBlock& hostState, const juce::String& stateString)
{
    // The plug-in writes its block in an alphabet without quotes or backslashes, so the
    // literal stands in the Turtle text exactly as it reads, between double quotes.
    const auto current = stateStringInHostState (hostState);
    if (! current.has_value() || current->isEmpty())
        return std::nullopt;

    const auto text = hostState.toString();
    const auto literal = "\"" + *current + "\"";
    const auto at = text.indexOf (literal);
    // A second match would leave it unclear which literal to replace, so only a unique one is
    // accepted.
    if (at < 0 || text.indexOf (at + 1, literal) >= 0)
        return std::nullopt;

    // Backslashes go first: in the other order, the one added before a quote would itself be
    // doubled and the quote would end the literal early.
    const auto escaped = stateString.replace ("\\", "\\\\").replace ("\"", "\\\"");
    const auto replaced = text.replaceSection (at, literal.length(), "\"" + escaped + "\"");
    return juce::MemoryBlock (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
}

std::map<juce::String, double> parameterValuesInBlock (const juce::MemoryBlock& pluginBlock)
{
    std::map<juce::String, double> values;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (pluginBlock.getData(), (int) pluginBlock.getSize());
    // Data that is not JUCE's binary XML gives an empty map. If an id repeats, the last value
    // stays.
    if (xml == nullptr)
        return values;
    for (const auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        values[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value");
    return values;
}
} // namespace VTX::test::host
