// A program that starts the error reporter as telmo does, then opens the
// table its one argument names. A missing table is a fatal failure, logged
// in ErrorLog.htm beside this executable; boxes are answered and written to
// standard error.
#include "errors/handler.h"
#include "kit/box_watcher.h"
#include "runtime/tables/workareas.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  testing_support::BoxWatcher watcher(true);
  errors::ERRORSYS();
  tables::useShared(argv[1]);
  return 99;
}
