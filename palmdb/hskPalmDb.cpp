#include "palmdb/hskPalmDb.h"

std::string DefaultCreatorID;
