#include "ClapRemoteControls.h"

#include "ClapPlugin.h"
#include "state/Parameters.h"

#include <cstring>

namespace VTX::clap
{
namespace
{
constexpr bool everyControlDiffers()
{
    for (std::size_t i = 0; i < mainPage.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (mainPage[i] == mainPage[j])
                return false;
    return true;
}
static_assert (everyControlDiffers(), "a parameter stands once on the page");

void copyName (const char* from, char (&to)[CLAP_NAME_SIZE]) noexcept
{
    std::strncpy (to, from, CLAP_NAME_SIZE - 1);
    to[CLAP_NAME_SIZE - 1] = '\0';
}
} // namespace

const clap12::clap_plugin_remote_controls_t remoteControlsExtension {
    [] (const clap_plugin_t* p) -> std::uint32_t { return Plugin::from (p)->isMainThread() ? 1 : 0; },
    [] (const clap_plugin_t* p, std::uint32_t index, clap12::clap_remote_controls_page_t* page) {
        if (page == nullptr || index != 0 || ! Plugin::from (p)->isMainThread())
            return false;
        *page = {};
        copyName (mainPageSection, page->section_name);
        page->page_id = mainPageId;
        copyName (mainPageName, page->page_name);
        for (std::size_t i = 0; i < mainPage.size(); ++i)
            page->param_ids[i] = params::info (mainPage[i]).clapId;
        page->is_for_preset = false;
        return true;
    },
};
} // namespace VTX::clap
