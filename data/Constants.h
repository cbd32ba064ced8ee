#pragma once

#include <string_view>

// The module-wide constants. The fiscal year is fixed in the module, never passed by the host.
namespace woning::data {

// Alias of every dataset and query, and of the engine's network control directory.
inline constexpr char DatabaseAlias[] = "ZURV13";
// The fiscal year as text (Belastingjaar).
inline constexpr char FiscalYear[] = "2013";
// Root of the per-user settings; the window placement lives under its sub-key "WindowInfo".
inline constexpr char RegistryKey[] = "\\Software\\Zurv\\Z2013\\";

// The length, in characters, of the client table's name fields (CORRESP_NAAM, P_NAAM): what the
// module's fields hold and what the host lets a preparer store there.
inline constexpr int ClientNameSize = 30;

// The tables the module works on; a database without any of them is refused before it is used.
inline constexpr std::string_view SuiteTables[] = {"Belplichtige", "Woning",    "Woningaftr", "Woningalg",
                                                   "TotWoning",    "B_Totalen", "P_Totalen",  "Landcodes"};

}  // namespace woning::data
