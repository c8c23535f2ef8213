#pragma once
// The machine's standard folders, from the environment:
//   per-user application data   $PLANORA_APPDATA, else $XDG_DATA_HOME, else ~/.local/share
//   all-users application data  $PLANORA_COMMON_APPDATA, else the same per-user fallback
//   personal documents          $PLANORA_DOCUMENTS, else the XDG documents folder, else ~/Documents
//   all-users documents         $PLANORA_COMMON_DOCUMENTS, else the same per-user fallback
// A folder is created when missing. The result has no trailing "/"; it is empty
// only when no home folder can be found at all.
#include <string>

enum class SpecialFolder { AppData, CommonAppData, Personal, CommonDocuments };

std::string ResolveSpecialFolder(SpecialFolder which);
