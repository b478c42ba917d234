#include "makedata/modules.h"
namespace qvr::makedata {
void WriteMusic(Output&) {}
}
