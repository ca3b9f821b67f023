// Every section, key, default and read capacity of quarrix.ini, in one place. Callers name the
// key and the capacity of their own read from here; nothing else spells a key.
//
// Capacities count bytes including the terminating zero, as the private-profile functions do:
// a stored value longer than capacity - 1 characters is cut before any comparison.
#pragma once

#include <string>

namespace settings {

inline constexpr char kFileName[] = "quarrix.ini";

inline constexpr char kDumpFileSection[] = "Dump File";
inline constexpr char kDirectorysSection[] = "Directorys";
inline constexpr char kProcessingSection[] = "Processing";

struct Key {
  const char* section;
  const char* name;
  const char* defaultValue;
};

inline constexpr Key kDumpfile{kDumpFileSection, "Dumpfile", "default.txt"};
inline constexpr Key kHeader{kDumpFileSection, "Header", "Nope"};
inline constexpr Key kCab{kDirectorysSection, "Cab", "default"};
inline constexpr Key kAuxCab{kDirectorysSection, "AuxCab", "default"};
inline constexpr Key kAliasCab{kDirectorysSection, "AliasCab", "default"};
inline constexpr Key kResCab{kDirectorysSection, "ResCab", "default"};
inline constexpr Key kAbortStatus{kProcessingSection, "AbortStatus", "Nope"};
inline constexpr Key kCabinet{kProcessingSection, "Cabinet", "Main"};
inline constexpr Key kSoundAndAnimation{kProcessingSection, "Sound & Animation", "Yup"};
inline constexpr Key kDateFormat{kProcessingSection, "Date Format", "European"};

// Read capacities, per reader.
namespace capacity {
inline constexpr int kPath = 80;            // every reader of Dumpfile, Cab, AuxCab, AliasCab, ResCab
inline constexpr int kHeaderForDump = 15;   // the dump export
inline constexpr int kHeaderForPrefs = 80;  // the Preferences dialog
inline constexpr int kAbortStatusForSearch = 14;
inline constexpr int kAbortStatusForPrefs = 5;
inline constexpr int kCabinetForSearchWindow = 80;  // the whole stored word is compared
inline constexpr int kCabinetForPrefs = 5;          // "Mainframe" reads as "Main" here
inline constexpr int kSoundAndAnimation = 5;
inline constexpr int kDateFormat = 10;
}  // namespace capacity

inline constexpr char kYup[] = "Yup";
inline constexpr char kNope[] = "Nope";
inline constexpr char kEuropean[] = "European";
inline constexpr char kAmerican[] = "American";

// Booleans: only an exact "Yup" is on.
inline bool IsOn(const std::string& value) { return value == kYup; }
inline const char* YupNope(bool on) { return on ? kYup : kNope; }

}  // namespace settings
