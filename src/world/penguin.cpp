#include "world/penguin.h"

Penguin penguin;
