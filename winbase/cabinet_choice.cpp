/*
 * Links cabinet kinds to the settings: kind to index key, stored word to kind.
 */
#include "winbase/cabinet_choice.h"

#include "winbase/settings_file.h"

namespace cabinet {

const settings::Key& IndexKey(CabinetKind kind) {
  switch (kind) {
    case CabinetKind::Main: return settings::kCab;
    case CabinetKind::Alias: return settings::kAliasCab;
    case CabinetKind::Reserved: return settings::kResCab;
    // Aux leaves the switch so that a value outside the enumerators also gets a key.
    case CabinetKind::Aux: break;
  }
  return settings::kAuxCab;
}

}  // namespace cabinet

cabinet::CabinetKind ChooseCabinet() {
  return cabinet::CabinetKindFromWord(
      SettingsFile::GetString(settings::kCabinet, settings::capacity::kCabinetForSearchWindow));
}
