// KOBALTX1.DLL as the program meets it: imported with the program (win32_tests links the same
// ordinal import as QUARRIX.EXE), loadable by name, its entries found by name and by ordinal.
// SetupManager's message box is exercised with the Convert command.
#include "plugin/conversion_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "quarrix_version.h"

namespace {

// MAKEINTRESOURCEA puts the ordinal into the low word of the name pointer with the rest zero,
// which is how GetProcAddress tells an ordinal from a name. The result becomes void* so that
// entries of different function types can be compared.
void* ByOrdinal(HMODULE module, WORD ordinal) {
  return reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)));
}

void* ByName(HMODULE module, const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); }

TEST(Kobaltx1LibraryTest, IsLoadedWithTheProgramAndItsImportIsOrdinalTwo) {
  // GetModuleHandleA neither loads a library nor counts a use, so a handle here shows that the
  // module was already in the process.
  HMODULE module = GetModuleHandleA("KOBALTX1.DLL");
  ASSERT_NE(module, nullptr) << "the import loads the library with the program";
  // The program's entry point for SetupManager is the library's ordinal 2.
  EXPECT_EQ(reinterpret_cast<void*>(&SetupManager), ByOrdinal(module, 2));
}

TEST(Kobaltx1LibraryTest, ExportsEachEntryByItsNameAndOrdinal) {
  HMODULE module = GetModuleHandleA("KOBALTX1.DLL");
  ASSERT_NE(module, nullptr);
  struct Export {
    const char* name;
    WORD ordinal;
  } exports[] = {{"WEP", 1}, {"_SetupManager", 2}, {"_PassData", 3}, {"_TestResponses", 4}};
  for (const Export& e : exports) {
    void* byName = ByName(module, e.name);
    // Fatal, because a missing name and a missing ordinal would both give null and pass the
    // comparison below as equal.
    ASSERT_NE(byName, nullptr) << e.name;
    EXPECT_EQ(byName, ByOrdinal(module, e.ordinal)) << e.name;
  }
  // The named entries are exported only under their underscored names.
  for (const char* plain : {"SetupManager", "PassData", "TestResponses"})
    EXPECT_EQ(ByName(module, plain), nullptr) << plain;
  // Ordinal 4 is the highest one in the table, so nothing may follow it.
  EXPECT_EQ(ByOrdinal(module, 5), nullptr);
}

TEST(Kobaltx1LibraryTest, PassDataTestResponsesAndExitProcedureAnswerOne) {
  HMODULE module = GetModuleHandleA("KOBALTX1.DLL");
  ASSERT_NE(module, nullptr);
  // The entries are fetched by ordinal and cast to the types declared in the header. The cast is
  // unchecked, so those types have to match the library's functions.
  auto passData = reinterpret_cast<PassDataEntry>(ByOrdinal(module, 3));
  auto testResponses = reinterpret_cast<TestResponsesEntry>(ByOrdinal(module, 4));
  auto exitProcedure = reinterpret_cast<ExitProcedureEntry>(ByOrdinal(module, 1));
  ASSERT_NE(passData, nullptr);
  ASSERT_NE(testResponses, nullptr);
  ASSERT_NE(exitProcedure, nullptr);
  EXPECT_EQ(passData(), 1);
  EXPECT_EQ(testResponses(), 1);
  EXPECT_EQ(exitProcedure(0), 1);
}

TEST(Kobaltx1LibraryTest, LoadingByFileNameRaisesTheUseOfTheImportedModule) {
  HMODULE imported = GetModuleHandleA("KOBALTX1.DLL");
  ASSERT_NE(imported, nullptr);
  // Loading a module that is already present returns the same handle and adds one use, which the
  // FreeLibrary below gives back.
  HMODULE loaded = LoadLibraryA("KOBALTX1.DLL");
  EXPECT_EQ(loaded, imported);
  ASSERT_TRUE(FreeLibrary(loaded));
  EXPECT_EQ(GetModuleHandleA("KOBALTX1.DLL"), imported) << "the import keeps it loaded";
}

TEST(Kobaltx1LibraryTest, VersionBlockDescribesTheConversionManager) {
  char path[MAX_PATH];
  // The version functions read from a file, so the path of the loaded module is asked for; zero
  // would mean failure.
  ASSERT_GT(GetModuleFileNameA(GetModuleHandleA("KOBALTX1.DLL"), path, MAX_PATH), 0u);
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The query returns a pointer into the block, not a copy. The block must therefore outlive the
  // pointers, and nothing is freed through them.
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  // MAKELONG takes the low word first, so (0, 1) is 0x00010000: major 1, minor 0.
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);

  WORD* translation = nullptr;
  ASSERT_TRUE(
      VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  // Four bytes are one pair of words, a language and a code page, so there is exactly one
  // translation.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1252);

  struct Value {
    const char* key;
    const char* text;  // nullptr: present, any text
  } values[] = {
      {"FileDescription", "Conversion Manager for Quarrix " QUARRIX_VERSION},
      {"FileVersion", "1.00"},
      {"OriginalFilename", "KOBALTX1"},
      {"CompanyName", nullptr},
      {"InternalName", nullptr},
      {"LegalCopyright", nullptr},
  };
  for (const Value& value : values) {
    char* text = nullptr;
    // The key repeats the translation in hexadecimal: 0409 is the language and 04e4 is 1252, the
    // code page. Texts stored under another pair would not be found.
    std::string key = std::string("\\StringFileInfo\\040904e4\\") + value.key;
    ASSERT_TRUE(VerQueryValueA(block.data(), key.c_str(), reinterpret_cast<void**>(&text), &length)) << value.key;
    // Checked for all six keys, so the three without an expected text must at least not be empty.
    EXPECT_GT(std::strlen(text), 0u) << value.key;
    if (value.text != nullptr) {
      EXPECT_STREQ(text, value.text);
    }
  }
}

}  // namespace
