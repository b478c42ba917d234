// The special forms: system functions whose rule is not to evaluate every
// argument in order. Each takes its unevaluated argument list.
#pragma once

#include "lisp/cell_ref.h"

namespace qvr {

LispObj FormIf(LispObj args);
LispObj FormIf1Progn(LispObj args);
LispObj FormIf2Progn(LispObj args);
LispObj FormIf12Progn(LispObj args);
LispObj FormAnd(LispObj args);
LispObj FormOr(LispObj args);
LispObj FormCond(LispObj args);
LispObj FormSelect(LispObj args);
LispObj FormSetf(LispObj args);
LispObj FormLet(LispObj args);
LispObj FormDefun(LispObj args);
LispObj FormFunction(LispObj args);
LispObj FormFuncall(LispObj args);
LispObj FormMapcar(LispObj args);
LispObj FormBackquote(LispObj args);
LispObj FormComma(LispObj args);
LispObj FormEnum(LispObj args);
LispObj FormFor(LispObj args);
LispObj FormDo(LispObj args);
LispObj FormTrace(LispObj args);
LispObj FormUntrace(LispObj args);
LispObj FormOpenFile(LispObj args);

}  // namespace qvr
