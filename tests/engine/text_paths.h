#pragma once

#include "engine/text_path.h"

#include <vector>

namespace fw::test {

// The text paths this processor can take: the portable one always, the vector one where the
// processor has it.
inline std::vector<TextPath> AvailableTextPaths()
{
    std::vector<TextPath> paths{TextPath::Portable};
    if (VectorPathAvailable())
        paths.push_back(TextPath::Vector);
    return paths;
}

inline const char* NameOf(TextPath path)
{
    return path == TextPath::Vector ? "vector path" : "portable path";
}

// Takes `path` for as long as it lives, then the one that was in force before.
class UsingTextPath
{
public:
    explicit UsingTextPath(TextPath path) : m_before(CurrentTextPath()) { UseTextPath(path); }
    ~UsingTextPath() { UseTextPath(m_before); }
    UsingTextPath(const UsingTextPath&) = delete;
    UsingTextPath& operator=(const UsingTextPath&) = delete;

private:
    TextPath m_before;
};

} // namespace fw::test
