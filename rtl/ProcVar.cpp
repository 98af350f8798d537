/*
 * Raises the failure of calling an unbound procedure variable.
 */
#include "rtl/ProcVar.h"

EProcNotBound::~EProcNotBound() = default;

void RaiseProcNotBound(const char* name) {
  throw EProcNotBound(Format("The entry point %s is not bound", {name}));
}
