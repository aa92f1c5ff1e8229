#pragma once

#include "platform/window/dialog.h"

#include <QString>
#include <string>
#include <vector>

namespace fw {

// The Chords Used window: the distinct chord names of the active song, sorted. Its list is where
// the song view keeps the names; while the window does not exist the song scan does nothing.
class CChordsUsedDlg : public platform::Dialog
{
public:
    CChordsUsedDlg();

    // Empties the list and adds each name unless an entry equal to it without regard to case is
    // there already. The same names as last time leave the list, and its selection, as it is.
    void SetChordNames(const std::vector<std::string>& names);
    std::vector<std::string> ChordNames() const;
    const QString& Selected() const { return m_selected; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(platform::DataExchange& dx) override;

private:
    QString m_selected;
    std::vector<std::string> m_shown;
};

} // namespace fw
