/*
 * Keeps nothing between calls: the stored word is fetched and mapped each time.
 */
#include "app/cabinet_choice.h"

#include "app/settings_file.h"

cabinet::CabinetKind ChooseCabinet() {
  return cabinet::CabinetKindFromWord(
      SettingsFile::GetString(settings::kCabinet, settings::capacity::kCabinetForSearchWindow));
}
