// Which cabinet a new search window starts with.
#pragma once

#include "cabinet/cabinet.h"
#include "winbase/settings_schema.h"

namespace cabinet {

// The "Directorys" key that holds the kind's index path: "Cab", "AliasCab", "ResCab", "AuxCab".
const settings::Key& IndexKey(CabinetKind kind);

}  // namespace cabinet

// Reads "Cabinet" of "Processing" whole and maps the stored word: "Main" (also when the key
// is missing), "Alias", "Reserved"; every other word is the Aux cabinet.
cabinet::CabinetKind ChooseCabinet();
