/*
 * Answers the host's remote-controls queries straight from the constant remotePages table, so it
 * keeps no state of its own. The host asks for the count, then for each page by index; the
 * compile-time checks reject a table with repeats.
 */
#include "ClapRemoteControls.h"

#include "ClapPlugin.h"
#include "state/Parameters.h"

#include <cstring>

namespace VTX::clap
{
namespace
{
// Each pair is compared once (j < i) within one page only, so Param::width may stand on both
// pages.
constexpr bool everyControlDiffers()
{
    for (const auto& page : remotePages)
        for (std::size_t i = 0; i < page.controls.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (page.controls[i] == page.controls[j])
                    return false;
    return true;
}
static_assert (everyControlDiffers(), "a parameter stands once on a page");

constexpr bool everyPageIdDiffers()
{
    for (std::size_t i = 0; i < remotePages.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (remotePages[i].id == remotePages[j].id)
                return false;
    return true;
}
static_assert (everyPageIdDiffers(), "a page's ID is its own");

void copyName (const char* from, char (&to)[CLAP_NAME_SIZE]) noexcept
{
    // strncpy writes no terminator when the name has CLAP_NAME_SIZE - 1 or more characters, hence
    // the explicit one below.
    std::strncpy (to, from, CLAP_NAME_SIZE - 1);
    to[CLAP_NAME_SIZE - 1] = '\0';
}
} // namespace

const clap12::clap_plugin_remote_controls_t remoteControlsExtension {
    [] (const clap_plugin_t* p) -> std::uint32_t {
        return Plugin::from (p)->isMainThread() ? (std::uint32_t) remotePages.size() : 0;
    },
    [] (const clap_plugin_t* p, std::uint32_t index, clap12::clap_remote_controls_page_t* page) {
        // The refusals come before the first write, leaving the host's page untouched.
        if (page == nullptr || index >= remotePages.size() || ! Plugin::from (p)->isMainThread())
            return false;
        const auto& from = remotePages[index];
        *page = {};
        copyName (from.section, page->section_name);
        page->page_id = from.id;
        copyName (from.name, page->page_name);
        // The host knows parameters by clapId, not by the Param value.
        for (std::size_t i = 0; i < from.controls.size(); ++i)
            page->param_ids[i] = params::info (from.controls[i]).clapId;
        page->is_for_preset = false;
        return true;
    },
};
} // namespace VTX::clap
