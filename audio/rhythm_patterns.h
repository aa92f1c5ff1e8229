#pragma once

#include "engine/directives.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

inline constexpr int kStepCount = 16;
inline constexpr std::string_view kDefaultStrumPattern = "X/X/X/X/X//X//XX";
// The value the pick presets carry in the pick map: only their names are ever used.
inline constexpr std::string_view kPickPresetPlaceholder = "XXXXXXXXXXXXXXXX";

// One row per string, low E first; character i of a row belongs to step i + 1.
using PickRows = std::array<std::string, 6>;
// On where the chord is strummed, step 1 first.
using StepGrid = std::array<bool, kStepCount>;

// What a combo box shows: its items in order and the selected one (-1 for none).
struct ComboModel
{
    std::vector<std::string> items;
    int selection = -1;

    bool operator==(const ComboModel&) const = default;
};

// The built-in strum presets, in the order the combo lists them.
struct StrumPreset
{
    std::string_view name;
    std::string_view pattern;
};
inline constexpr std::array<StrumPreset, 2> kStrumPresets{{
    {"Preset1", "X/X/X/X/X//X//XX"},
    {"Preset2", "X/XX/XX/X//XXXXX"},
}};
inline constexpr std::array<std::string_view, 3> kPickPresetNames{"Preset1", "Preset2", "Preset3"};

// The pick rows a pick pattern name installs: the "Preset1" or "Preset2" rows for those names
// (ignoring case), the "Preset3" rows for every other name.
const PickRows& PickRowsOfName(std::string_view name);

// The rhythm in force and the pattern maps it is chosen from: the strum pattern with its step
// grid, the six pick rows, and the two combos that list the pattern names. Plain data; the audio
// control panel shows the combos and the step boxes, the player reads the patterns.
class CRhythmPatterns
{
public:
    CRhythmPatterns();

    // Attaches the maps to choose from; a null map is replaced by a fresh empty one of our own.
    // The presets are set in both (a song's definitions of those names give way), and the combos
    // are refilled with the maps' keys: the pick combo selects item 0, the strum combo item 1.
    // The patterns in force stay. A song's maps must outlive their attachment: the song hands
    // over other maps (or none) before it drops them.
    void SetPatternMaps(PatternTable* strumMap, PatternTable* pickMap);

    // Makes the strum pattern of that name the one in force. The strum combo selects the first
    // item that starts with the name (ignoring case), searching from its second item on and then
    // the first; the pattern is the map's value for the exact name, the default pattern when there
    // is no item, no such key or an empty value. Short patterns are repeated to sixteen steps.
    // Nothing happens before maps are attached.
    void ApplyStrumPattern(std::string_view name);
    // Installs the pick rows of a name (PickRowsOfName); nothing for an empty name or before maps
    // are attached. The pick combo keeps its selection.
    void ApplyPickPattern(std::string_view name);

    const std::string& StrumPattern() const { return m_strumPattern; }
    const StepGrid& Steps() const { return m_steps; }
    // A step box ticked or cleared by the user; steps 1 to 16, others are ignored.
    void SetStep(int step, bool on);
    const PickRows& Picks() const { return m_pickRows; }

    const ComboModel& StrumCombo() const { return m_strumCombo; }
    const ComboModel& PickCombo() const { return m_pickCombo; }
    const PatternTable* StrumMap() const { return m_strumMap; }
    const PatternTable* PickMap() const { return m_pickMap; }

private:
    PatternTable* m_strumMap = nullptr;
    PatternTable* m_pickMap = nullptr;
    std::unique_ptr<PatternTable> m_ownStrumMap;
    std::unique_ptr<PatternTable> m_ownPickMap;
    ComboModel m_strumCombo;
    ComboModel m_pickCombo;
    std::string m_strumPattern{kDefaultStrumPattern};
    StepGrid m_steps{};
    PickRows m_pickRows;
};

} // namespace fw
