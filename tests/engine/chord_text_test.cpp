/*
 * Checks a chord text that keeps short strings inside itself and longer ones in another form, and
 * that must behave like a plain string in both. InlineBits tells the forms apart, being zero just
 * for texts longer than kInlineCapacity. The tests read texts back, then assign, copy and move
 * between the forms, and finally fill a chord from raw bytes with AssignShort.
 */
#include "engine/chord_text.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fw {
namespace {

TEST(ChordText, HoldsShortAndLongTextsAndReadsAsAText)
{
    for (const std::string& text :
         {std::string(), std::string("C"), std::string("C#m7b5"), std::string("Asus2/4"),
          std::string("Cmaj7add9"), std::string(300, 'x'), std::string("a\0b", 3)}) {
        const ChordText chord(text);
        EXPECT_EQ(chord.View(), text);
        EXPECT_EQ(chord.size(), text.size());
        EXPECT_EQ(chord.empty(), text.empty());
        EXPECT_EQ(chord, text);
        // Even the empty text must give non-zero bits, so zero is free to mean the long form.
        EXPECT_EQ(chord.InlineBits() != 0, text.size() <= ChordText::kInlineCapacity) << text;
        std::ostringstream out;
        out << chord;
        EXPECT_EQ(out.str(), text);
    }
}

TEST(ChordText, CopiesMovesAndReassignsBetweenBothForms)
{
    const std::vector<std::string> texts{"Am",    std::string(20, 'b'), "",
                                         "Dsus4", std::string(8, 'c'),  std::string(20, 'd')};
    ChordText chord;
    for (const std::string& from : texts) {
        for (const std::string& to : texts) {
            chord = from;
            ChordText copy(chord);
            EXPECT_EQ(copy, chord);
            copy = to;
            EXPECT_EQ(copy.View(), to);
            EXPECT_EQ(chord.View(), from);
            ChordText moved(std::move(copy));
            EXPECT_EQ(moved.View(), to);
            EXPECT_TRUE(copy.empty()); // NOLINT: a moved-from text is empty
            chord = std::move(moved);
            EXPECT_EQ(chord.View(), to);
            // Through the reference this is a self-assignment, which must leave the text whole.
            chord = chord;
            EXPECT_EQ(chord.View(), to);
            // The source view points into the chord being assigned, so its bytes must be read
            // before the storage is overwritten or released.
            chord = chord.View().substr(chord.size() / 2); // a part of its own text
            EXPECT_EQ(chord.View(), std::string_view(to).substr(to.size() / 2));
        }
    }
}

TEST(ChordText, ShortAssignmentReadsOnlyTheGivenBytes)
{
    const unsigned char bytes[] = "Gsus4/Dxyz";
    ChordText chord(std::string(30, 'q'));
    chord.AssignShort(bytes, 5);
    EXPECT_EQ(chord, "Gsus4");
    ChordText same("Gsus4");
    // Equal texts need equal bits, so nothing of the 30 q's or of the "/Dxyz" behind the five
    // bytes may remain in them.
    EXPECT_EQ(chord.InlineBits(), same.InlineBits());
    chord.AssignShort(bytes, 1);
    EXPECT_EQ(chord, "G");
    chord.Clear();
    EXPECT_TRUE(chord.empty());
}

} // namespace
} // namespace fw
