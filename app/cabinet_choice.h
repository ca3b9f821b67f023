// Which cabinet a new search window starts with.
#pragma once

#include "cabinet/cabinet.h"

// Reads "Cabinet" of "Processing" whole and maps the stored word: "Main" (also when the key
// is missing), "Alias", "Reserved"; every other word is the Aux cabinet.
cabinet::CabinetKind ChooseCabinet();
