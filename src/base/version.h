#pragma once
// The program's version text, shown by the start window and the settings dialog.

inline constexpr char versionText[] = "VELDA Ver 2.2";
