// The interpreter's reference to a cell. A reference is a 32-bit offset into
// the interpreter's own address range (script/cell.h says how it maps to
// memory); 0 is nil. The game tables keep unevaluated script clauses as such
// references, so this small header is shared by both sides.
#pragma once

#include <cstdint>

namespace qvr {

using LispObj = uint32_t;
constexpr LispObj kNil = 0;

}  // namespace qvr
