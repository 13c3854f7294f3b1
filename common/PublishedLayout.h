// The layout the main program publishes in a named section (core/LayoutTable.h),
// read as untrusted input by the hint program and the character palette.
#pragma once

#include "core/LayoutTable.h"

namespace marksmith {

// A copy of the section taken while no write was under way; false when there
// is none, it is too small to be ours, or it never held still. The keys left
// to the keyboard layout come with it when the section holds them (a
// section of a program that publishes the layout alone does not): none
// otherwise.
bool ReadPublishedLayout(LayoutTable& table, LayoutTable& leftToLayout);

}  // namespace marksmith
