#include "world/seabirds.h"

Seabird seabirds[seabird_capacity];
int32_t seabird_count = 0;
