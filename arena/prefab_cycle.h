#pragma once

namespace arena {

// Index of the next (forward) or previous template in a list of count,
// wrapping at both ends. An index outside the list restarts from its end.
inline int CyclePrefabIndex(int index, int count, bool forward) {
    if (count <= 0)
        return 0;
    if (index < 0 || index >= count)
        return forward ? 0 : count - 1;
    if (forward)
        return index + 1 == count ? 0 : index + 1;
    return index == 0 ? count - 1 : index - 1;
}

}  // namespace arena
