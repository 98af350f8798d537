// The handheld tables: field definitions, field objects, the table base and the remote table.
#pragma once

#include <string>

// The creator ID that remote tables take when their stored form names none; written by the
// conduit component's CreatorID setter. Empty when the library loads.
extern std::string DefaultCreatorID;
