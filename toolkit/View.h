// Views of named sections that another program may have created first.
#pragma once

#include <windows.h>

namespace tk {

// Whether the view's first `size` bytes are pages that exist: a section made
// with SEC_RESERVE maps like any other, but touching its pages faults.
inline bool ViewHasPages(const void* view, SIZE_T size) {
    MEMORY_BASIC_INFORMATION info;
    return view && VirtualQuery(view, &info, sizeof info) == sizeof info && info.State == MEM_COMMIT &&
           info.RegionSize >= size;
}

}  // namespace tk
