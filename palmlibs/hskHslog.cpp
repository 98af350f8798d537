#include "palmlibs/hskHslog.h"

TProcVar<TLogAddEntry> LogAddEntry{"LogAddEntry"};
