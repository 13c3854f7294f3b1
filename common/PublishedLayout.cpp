/*
 * Copies the published layout out of a named section while its writer may be at work: an odd
 * Generation marks a write under way, and a copy counts only when the same even number stands
 * before and after it.
 */
#include "PublishedLayout.h"

#include "toolkit/Handle.h"
#include "toolkit/View.h"

#include <windows.h>

#include <cstring>

namespace marksmith {

bool ReadPublishedLayout(LayoutTable& table, LayoutTable& leftToLayout) {
    leftToLayout = {};
    tk::UniqueHandle section(OpenFileMappingA(FILE_MAP_READ, FALSE, kLayoutSectionName));
    if (!section) return false;
    // A section smaller than the layout cannot be mapped at its size: the
    // whole section first, else the layout alone.
    size_t size = sizeof(PublishedSection);
    tk::UniqueView view(MapViewOfFile(section.Get(), FILE_MAP_READ, 0, 0, size));
    if (!tk::ViewHasPages(view.Get(), size)) {
        size = sizeof(PublishedLayout);
        view.Reset(MapViewOfFile(section.Get(), FILE_MAP_READ, 0, 0, size));
        if (!tk::ViewHasPages(view.Get(), size)) return false;
    }
    // The layout has to stay the first member of PublishedSection, since both mapping sizes are
    // read through this pointer.
    const auto* shared = static_cast<const PublishedLayout*>(view.Get());
    const auto* generation = reinterpret_cast<const volatile LONG*>(&shared->Generation);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const LONG before = *generation;
        if (before & 1) {
            Sleep(0);
            continue;
        }
        MemoryBarrier();
        PublishedSection copy{};
        std::memcpy(&copy, shared, size);
        MemoryBarrier();
        // A counter that went from 6 to 8 during the copy means it may mix two layouts, so it is
        // taken again.
        if (*generation != before) continue;
        if (!TableFromPublished(copy.Layout, table)) return false;
        if (size == sizeof(PublishedSection) && !TableFromPublished(copy.LeftToLayout, leftToLayout))
            leftToLayout = {};
        return true;
    }
    return false;
}

}  // namespace marksmith
