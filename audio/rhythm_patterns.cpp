/*
 * Holds the strum and pick rhythm in force and the name lists it is chosen from. SetPatternMaps
 * must come first, because both Apply methods return at once while the map pointers are null.
 * Strum patterns are looked up in the attached map and turned into a step grid, while pick names
 * lead to fixed rows.
 */
#include "rhythm_patterns.h"

#include "support/logic/ascii_case.h"

#include <algorithm>
#include <cctype>

namespace fw {
namespace {

const PickRows kPreset1Rows{"X///////X///////", "////X//////X////", "///X/X/X//X////X",
                            "//X///X//X////X/", "/X//////X////X//", "X///////////X///"};
const PickRows kPreset2Rows{"X////X//X//////X", "X/X/////X///////", "X//X///X////X//X",
                            "X/X///X//X////X/", "XX///X////X//X//", "X///////////X///"};
const PickRows kPreset3Rows{"X///X///X///X//X", "/X/////////X///X", "//X///////X/X/X/",
                            "///X///X/X///X//", "////X/X/X///////", "/////X//////////"};

StepGrid StepsOf(std::string_view pattern)
{
    StepGrid steps{};
    // Any character but a slash is on, steps past the pattern's end are off, and characters past
    // the sixteenth are ignored.
    for (int i = 0; i < kStepCount; ++i)
        steps[i] = i < static_cast<int>(pattern.size()) && pattern[i] != '/';
    return steps;
}

ComboModel ComboOfKeys(const PatternTable& map, int selection)
{
    ComboModel combo;
    for (const auto& entry : map)
        combo.items.push_back(entry.first);
    combo.selection = selection < static_cast<int>(combo.items.size()) ? selection : -1;
    return combo;
}

} // namespace

const PickRows& PickRowsOfName(std::string_view name)
{
    if (EqualsIgnoringCase(name, "Preset1"))
        return kPreset1Rows;
    if (EqualsIgnoringCase(name, "Preset2"))
        return kPreset2Rows;
    return kPreset3Rows;
}

CRhythmPatterns::CRhythmPatterns() : m_steps(StepsOf(kDefaultStrumPattern)), m_pickRows(kPreset1Rows) {}

void CRhythmPatterns::SetPatternMaps(PatternTable* strumMap, PatternTable* pickMap)
{
    if (strumMap == nullptr) {
        m_ownStrumMap = std::make_unique<PatternTable>();
        strumMap = m_ownStrumMap.get();
    }
    if (pickMap == nullptr) {
        m_ownPickMap = std::make_unique<PatternTable>();
        pickMap = m_ownPickMap.get();
    }
    m_strumMap = strumMap;
    m_pickMap = pickMap;
    for (const StrumPreset& preset : kStrumPresets)
        (*m_strumMap)[std::string(preset.name)] = std::string(preset.pattern);
    for (std::string_view name : kPickPresetNames)
        (*m_pickMap)[std::string(name)] = std::string(kPickPresetPlaceholder);
    m_pickCombo = ComboOfKeys(*m_pickMap, 0);
    m_strumCombo = ComboOfKeys(*m_strumMap, 1);
}

void CRhythmPatterns::ApplyStrumPattern(std::string_view name)
{
    if (m_strumMap == nullptr)
        return;
    std::string pattern;
    const int count = static_cast<int>(m_strumCombo.items.size());
    for (int k = 0; k < count; ++k) {
        const int item = (k + 1) % count; // the second item first, the first item last
        if (StartsWithIgnoringCase(m_strumCombo.items[item], name)) {
            m_strumCombo.selection = item;
            // The combo matches by prefix, the map by exact key. With the items Preset1 and
            // Preset2 in that order, "pre" selects Preset2, finds no key and ends with the default
            // pattern.
            auto found = m_strumMap->find(std::string(name));
            if (found != m_strumMap->end())
                pattern = found->second;
            break;
        }
    }
    if (pattern.empty())
        pattern = kDefaultStrumPattern;
    // Doubling can overshoot: "X//" grows to 6, 12 and then 24 characters, of which the grid takes
    // sixteen and m_strumPattern keeps all. An empty pattern would never grow, hence the default
    // above.
    while (pattern.size() < kStepCount)
        pattern += pattern;
    m_steps = StepsOf(pattern);
    m_strumPattern = std::move(pattern);
}

void CRhythmPatterns::ApplyPickPattern(std::string_view name)
{
    if (m_pickMap == nullptr || name.empty())
        return;
    m_pickRows = PickRowsOfName(name);
}

void CRhythmPatterns::SetStep(int step, bool on)
{
    // Changes the grid alone; m_strumPattern keeps its text, and the next ApplyStrumPattern
    // overwrites the step.
    if (step >= 1 && step <= kStepCount)
        m_steps[step - 1] = on;
}

} // namespace fw
