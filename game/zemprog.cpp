#include "game/zemprog.h"

#include "runtime/cp1250.h"
#include "runtime/zemcommands.h"

void zemprog(Runtime& runtime) {
    runtime.printstr(cp1250::fromUtf8("Karetní hra Kalvo 60;"), sepnewline);
}
