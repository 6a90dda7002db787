// The configuration menus: tables for the menu engine, built once per
// context into its MenuTables. Their layout lives here; which setting each
// item shows comes from the configuration item table.
#pragma once
#include <vector>

#include "menus/menu.h"

namespace dv {

// Adds the configuration menus to `tables` (MenuTables::add) and returns the
// header of the "Primary Configuration Menu". The main, indexing and listing
// menus link to that header as their submenu, so it is built first. The
// "Database size limits" menu is found by its title (MenuTables::find).
MenuItem* build_config_menus(Context& ctx, MenuTables& tables);

// The context's "Primary Configuration Menu" and "Database size limits" menu.
MenuItem* primary_config_menu(Context& ctx);
MenuItem* size_limits_menu(Context& ctx);
// The configuration menus' headers, the primary menu first: twelve, and in
// the extended edition "Today's archive formats" as well.
std::vector<MenuItem*> config_menus(Context& ctx);

}  // namespace dv
