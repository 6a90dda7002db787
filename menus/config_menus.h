// The configuration menus: tables for the menu engine, built once per
// context into its MenuTables.
#pragma once
#include "menus/menu.h"

namespace dv {

// Adds the configuration menus to `tables` (MenuTables::add) and returns the
// header of the "Primary Configuration Menu". The main, indexing and listing
// menus link to that header as their submenu, so it is built first. The
// "Database size limits" menu is found by its title (MenuTables::find).
MenuItem* build_config_menus(Context& ctx, MenuTables& tables);

}  // namespace dv
