#pragma once

#include "diagram/capo_advice.h"
#include "platform/window/dialog.h"

#include <string>

namespace fw {

// Tools > Capo Advisor: the advice for the active song, the easiest capo position first and the
// best one selected. Modal; Use (or a double click on a row) ends it with IDOK and the capo of
// the row chosen, Close with IDCANCEL. The song view writes the capo into the song.
class CCapoAdvisorDlg : public platform::Dialog
{
public:
    // `songCapo` is the capo the song has now (its base fret), marked in the list; the tuning's
    // name and the fret count of the stretch are those the advice fingered the song with.
    CCapoAdvisorDlg(CapoAdvice advice, int songCapo, std::string tuningName, int stretchFrets);

    // The capo of the row chosen, the best one until another is.
    int ChosenCapo() const { return m_chosen; }

    static constexpr const char* kIntroFormat =
        "How hard the song is to play with the capo at each fret, the easiest first (tuning %s, finger "
        "stretch %d frets).";
    static constexpr const char* kSongCapoMark = "  (now)";

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnUse();

    CapoAdvice m_advice;
    int m_songCapo;
    std::string m_tuningName;
    int m_stretchFrets;
    int m_chosen;
};

} // namespace fw
