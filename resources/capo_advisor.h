#pragma once

#include "platform/window/dialog_template.h"

// The Capo Advisor window's resources: its dialog template and control ids.
namespace fw::res {

// Numbered from the Capo Advisor's own range of ids, beside its controls.
inline constexpr int IDD_CAPO_ADVISOR = 1219;

inline constexpr int IDC_CAPO_INTRO = 1203;
inline constexpr int IDC_CAPO_HEADER = 1204;
inline constexpr int IDC_CAPO_POSITIONS = 1205;
inline constexpr int IDC_CAPO_COSTS = 1206;
inline constexpr int IDC_CAPO_USE = 1207;

const platform::DialogTemplate& CapoAdvisorDialog();

} // namespace fw::res
