#pragma once
// Test helpers: where the PE fixtures are, the built main program, and a
// minimal ELF image that carries (or lacks) a given section.
#include <string>
#include <string_view>

namespace versionfixtures {

// A file made from fixtures/<name>.rc by the MinGW tools ("two_translations.dll",
// "no_translation.exe", "no_version.exe").
std::string Path(const std::string& fileName);
std::string ReadAll(const std::string& path);
// The built main program, or "" when the build has no GUI programs.
std::string UiProgram();

// A 64-bit little-endian ELF relocatable image with one section of that name.
std::string MakeElfImage(std::string_view sectionName, std::string_view contents);

}  // namespace versionfixtures
