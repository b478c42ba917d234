#include "makedata/modules.h"
namespace qvr::makedata {
void WriteUnits(Output&) {}
}
