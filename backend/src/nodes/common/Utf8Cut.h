#pragma once
// The UTF-8 cut lives in core, where scripts reach it too; node kinds know it by this name.
#include "core/Utf8Cut.h"

namespace tvq::nodes {
using tvq::utf8CutLength;
} // namespace tvq::nodes
