#include "makedata/modules.h"
namespace qvr::makedata {
void WriteSprites(Output&) {}
}
