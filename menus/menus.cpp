// The main program's entry points into the menus: the main menu loop and the
// size-limits menu run from start-up.
#include "menus/menus.h"

#include "menus/menu.h"

namespace dv {

void run_main_menu(Context& ctx) {
  // Escape leaves the main menu (it has no return item); it is simply run
  // again, which redraws it. The program ends through the quit commands.
  for (;;) menu_do(ctx, menu_tables(ctx).main, true);
}

void run_size_limits_menu(Context& ctx) {
  if (MenuItem* menu = menu_tables(ctx).find("Database size limits")) menu_do(ctx, menu, false);
}

}  // namespace dv
