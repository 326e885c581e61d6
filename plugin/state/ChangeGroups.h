#pragma once

namespace VTX
{
// Takes a run of parameter changes, each in a gesture of its own, as one change of the
// user's (one step of the undo history): a preset load, an A/B switch, a restored
// state. Groups nest; the run ends with the outermost group. Message thread only.
class ChangeGroups
{
public:
    virtual ~ChangeGroups() = default;
    virtual void beginChangeGroup() = 0;
    virtual void endChangeGroup() = 0;

    // One group for the scope's life; nothing for a null owner.
    class Scoped
    {
    public:
        explicit Scoped (ChangeGroups* g) : groups (g)
        {
            if (groups != nullptr)
                groups->beginChangeGroup();
        }
        ~Scoped()
        {
            if (groups != nullptr)
                groups->endChangeGroup();
        }
        Scoped (const Scoped&) = delete;
        Scoped& operator= (const Scoped&) = delete;

    private:
        ChangeGroups* groups;
    };
};
} // namespace VTX
