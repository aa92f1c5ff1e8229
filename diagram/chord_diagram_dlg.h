#pragma once

#include "platform/window/dialog.h"

#include <QIcon>
#include <mutex>

namespace fw {

class CChordShape;

// The chord diagram window: the fingering of the current chord as a grid of strings and frets,
// with combos for the chord variation and the finger stretch. Modeless and topmost, created
// hidden; Enter hides it. The variation and stretch live in the shape, not in the window.
//
// Every change of the shape and every read of it for painting happens under the player lock, so a
// running player sounds the shape the window shows.
class CChordDiagramDlg : public platform::Dialog
{
public:
    CChordDiagramDlg(CChordShape& shape, std::recursive_mutex& playerLock);

    // Paints the whole window now, as after a chord was selected; nothing while it is hidden.
    void Repaint();

    // The combos' selection changes: the index goes into the shape, which is recomputed, and the
    // window is repainted at once.
    void OnSelChangeVariation();
    void OnSelChangeStretch();

    static constexpr int kInitialVariation = 3; // "4th"
    static constexpr int kInitialStretch = 1;   // "4 Frets"

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MakeRoomForDrawing();

    CChordShape& m_shape;
    std::recursive_mutex& m_playerLock;
    // The discs the diagram marks strings with: the program's icons 146 and 145.
    QIcon m_topIcon;
    QIcon m_frettedIcon;
};

} // namespace fw
