#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace VTX::test
{
// Sets XDG_CONFIG_HOME for one scope (unsets it for nullptr) and puts the old value back.
struct ScopedConfigHome
{
    explicit ScopedConfigHome (const char* newValue)
    {
        if (const char* old = std::getenv ("XDG_CONFIG_HOME"))
            previous = old;
        if (newValue != nullptr)
            ::setenv ("XDG_CONFIG_HOME", newValue, 1);
        else
            ::unsetenv ("XDG_CONFIG_HOME");
    }
    ~ScopedConfigHome()
    {
        if (previous)
            ::setenv ("XDG_CONFIG_HOME", previous->c_str(), 1);
        else
            ::unsetenv ("XDG_CONFIG_HOME");
    }
    std::optional<std::string> previous;
};
} // namespace VTX::test
