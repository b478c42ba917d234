/*
 * Defines WriteSounds with an empty body, which ignores its output and writes nothing.
 */
#include "makedata/modules.h"
namespace qvr::makedata {
void WriteSounds(Output&) {}
}
